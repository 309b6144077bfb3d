// A file dialog answered with a path given as bytes, which need not be UTF-8: the toolkit's own
// SetPath cannot carry such a name, so the test sets the native chooser's file name itself.
#pragma once

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include <string>
#include <utility>

namespace tarnel::test {

class ExpectFileBytes : public wxExpectModalBase<wxFileDialog> {
  public:
    explicit ExpectFileBytes(std::string path, int answer = wxID_OK)
        : path_(std::move(path)), answer_(answer) {}

  protected:
    int OnInvoked(wxFileDialog* dialog) const override;

  private:
    std::string path_;
    int answer_;
};

}  // namespace tarnel::test
