// Answers for the modal dialogs a test expects, and a hook that cancels any other dialog (and
// fails the test) instead of showing it, so a test never hangs on a window nobody answers.
#pragma once

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

namespace tarnel::test {

class CancellingModalHook : public wxTestingModalHook {
  public:
    using wxTestingModalHook::wxTestingModalHook;

  protected:
    int Enter(wxDialog* dialog) override {
        const int answer = wxTestingModalHook::Enter(dialog);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};

// A message box whose text (and caption, when one is given) must be exactly this; answered with
// the given button.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog> {
  public:
    explicit ExpectMessageBox(const wxString& text, int answer = wxID_OK,
                              const wxString& caption = wxString())
        : text_(text), answer_(answer), caption_(caption) {}

  protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        EXPECT_EQ(dialog->GetMessage().utf8_string(), text_.utf8_string());
        if (!caption_.empty()) {
            EXPECT_EQ(dialog->GetCaption().utf8_string(), caption_.utf8_string());
        }
        return answer_;
    }

  private:
    wxString text_;
    int answer_;
    wxString caption_;
};

// A file dialog answered with a path; GTK applies SetPath late, so wait until it reads back.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog> {
  public:
    explicit ExpectFileDialog(const wxString& path, int answer = wxID_OK)
        : path_(path), answer_(answer) {}

  protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetPath(path_);
        for (int i = 0; i < 400 && dialog->GetPath() != path_; ++i) {
            wxYield();
            wxMilliSleep(5);
        }
        EXPECT_EQ(dialog->GetPath().utf8_string(), path_.utf8_string());
        return answer_;
    }

  private:
    wxString path_;
    int answer_;
};

}  // namespace tarnel::test

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS tarnel::test::CancellingModalHook
