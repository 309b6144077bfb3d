// Runs GoogleTest inside an initialised wxWidgets application on the display the test runner
// gives (a virtual X server). Dialogs that no test expects are cancelled and fail the test.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdio>

#include "tests/support/wx/DialogExpectations.h"
#include "ui/Toolkit.h"

namespace {

// Lays dialogs out in the program's own style, so tests see the controls users see.
class TestApp : public wxApp {
  public:
    bool OnInit() override {
        tarnel::ui::InstallCompactStyle();
        tarnel::ui::SurviveVanishedWindows();
        return true;
    }
};

// Our own dialogs run modally and are driven from inside their loop; a message box or file
// dialog that no test expected would wait for a person, so it is cancelled and fails the test.
class UnexpectedDialogHook : public wxModalDialogHook {
  protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<wxMessageDialogBase*>(dialog) == nullptr &&
            dynamic_cast<wxFileDialogBase*>(dialog) == nullptr) {
            return wxID_NONE;
        }
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void printAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg) {
    std::fprintf(stderr, "wx assert %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the window toolkit (no display?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(printAssert);
    UnexpectedDialogHook unexpected;
    unexpected.Register();
    const int rc = RUN_ALL_TESTS();
    unexpected.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
