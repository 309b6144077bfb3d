// A directory tree of files written by a test (fixture /proc and /sys trees), removed at the end.
#pragma once

#include <string>

namespace tarnel::test {

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Writes text into the file in place (kept descriptors see the new text), making its folders.
    void write(const std::string& relative, const std::string& text) const;
    void makeDirectory(const std::string& relative) const;
    void makeSymlink(const std::string& relative, const std::string& target) const;
    void remove(const std::string& relative) const;

  private:
    std::string root_;
};

}  // namespace tarnel::test
