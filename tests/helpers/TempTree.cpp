/*
 * Creates a uniquely named folder under the system temporary directory, builds files, folders and
 * symlinks beneath it by relative path, and deletes the whole tree when destroyed.
 */
#include "tests/helpers/TempTree.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tarnel::test {

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "tarnel-tree-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in pattern's own buffer with the created folder's name;
    // on failure root_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) {
        root_ = pattern;
    }
}

TempTree::~TempTree() {
    // Failures are ignored rather than thrown out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TempTree::write(const std::string& relative, const std::string& text) const {
    const fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void TempTree::makeDirectory(const std::string& relative) const {
    fs::create_directories(path(relative));
}

void TempTree::makeSymlink(const std::string& relative, const std::string& target) const {
    const fs::path link = path(relative);
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
}

void TempTree::remove(const std::string& relative) const {
    fs::remove_all(path(relative));
}

}  // namespace tarnel::test
