#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/wxcrt.h>

#include <memory>
#include <string>
#include <vector>

#include "app/processlist/TargetSelection.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/wx/DialogExpectations.h"
#include "tests/support/wx/ExpectFileBytes.h"

namespace tarnel {
namespace {

// Also checks that the dialog offers a file without a dot in its name (most executables here)
// and does not demand an existing file.
class ExpectOpenAnyFile : public test::ExpectFileDialog {
  public:
    using ExpectFileDialog::ExpectFileDialog;

  protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        const wxString pattern = dialog->GetWildcard().AfterFirst('|');
        EXPECT_TRUE(wxMatchWild(pattern, "sleep")) << pattern.utf8_string();
        EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN));
        EXPECT_FALSE(dialog->HasFlag(wxFD_FILE_MUST_EXIST));
        return ExpectFileDialog::OnInvoked(dialog);
    }
};

class TargetSelectionTest : public ::testing::Test {
  protected:
    TargetSelectionTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "target");
        fileRadio_ =
            new wxRadioButton(frame_, 1001, "File", wxPoint(5, 5), wxDefaultSize, wxRB_GROUP);
        processRadio_ = new wxRadioButton(frame_, 1002, "Process", wxPoint(5, 60));
        select_ = new wxButton(frame_, 1007, "Select", wxPoint(400, 30));
        path_ = new wxTextCtrl(frame_, 1000, "", wxPoint(20, 30), wxSize(370, -1));
        target_ =
            std::make_unique<TargetSelection>(*fileRadio_, *processRadio_, *select_, *path_,
                                              [this](WatchMode mode) { modes_.push_back(mode); });
        frame_->Show();
    }
    ~TargetSelectionTest() override {
        target_.reset();
        frame_->Destroy();
    }

    void click(wxWindow* control, wxEventType type) {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        wxPostEvent(control, event);
        wxTheApp->ProcessPendingEvents();
    }

    void chooseRadio(wxRadioButton* radio) {
        radio->SetValue(true);
        click(radio, wxEVT_RADIOBUTTON);
    }

    wxFrame* frame_ = nullptr;
    wxRadioButton* fileRadio_ = nullptr;
    wxRadioButton* processRadio_ = nullptr;
    wxButton* select_ = nullptr;
    wxTextCtrl* path_ = nullptr;
    std::vector<WatchMode> modes_;
    std::unique_ptr<TargetSelection> target_;
};

TEST_F(TargetSelectionTest, StartsInProcessModeAndRadiosRecordTheMode) {
    EXPECT_TRUE(processRadio_->GetValue());
    EXPECT_FALSE(fileRadio_->GetValue());
    EXPECT_EQ(modes_, (std::vector<WatchMode>{WatchMode::Process}));

    chooseRadio(fileRadio_);
    chooseRadio(processRadio_);

    EXPECT_EQ(modes_,
              (std::vector<WatchMode>{WatchMode::Process, WatchMode::File, WatchMode::Process}));
}

TEST_F(TargetSelectionTest, SelectPutsOnlyAConfirmedPathIntoTheEdit) {
    const struct {
        const char* answered;
        int button;
        const char* edit;
    } cases[] = {
        {"/usr/bin/sleep", wxID_OK, "/usr/bin/sleep"},
        {"/usr/bin/env", wxID_CANCEL, "typed by hand"},
        {"", wxID_OK, "typed by hand"},
    };
    for (const auto& c : cases) {
        path_->ChangeValue("typed by hand");
        wxTEST_DIALOG(click(select_, wxEVT_BUTTON), ExpectOpenAnyFile(c.answered, c.button));
        EXPECT_EQ(path_->GetValue().utf8_string(), c.edit) << c.answered;
    }
    // Choosing a file is not choosing File mode.
    EXPECT_EQ(modes_, (std::vector<WatchMode>{WatchMode::Process}));
    EXPECT_TRUE(processRadio_->GetValue());
}

// A Linux file name is bytes: one that is not UTF-8 is shown with escapes, as names are, and the
// watch gets the bytes back for as long as the edit shows that path.
TEST_F(TargetSelectionTest, APathThatIsNotUtf8RoundTripsThroughSelect) {
    const test::TempTree folder;
    const std::string path = folder.path("caf\xE9 \\ tool");  // Latin-1, and a backslash
    folder.write("caf\xE9 \\ tool", "");
    path_->ChangeValue("typed by hand");
    wxTEST_DIALOG(click(select_, wxEVT_BUTTON), test::ExpectFileBytes(path));
    EXPECT_EQ(path_->GetValue().utf8_string(), folder.root() + "/caf\\351 \\\\ tool");
    EXPECT_EQ(target_->pathBytes(), path);

    // Typed over, even with the same escapes, the text is what the user typed.
    path_->AppendText("2");
    EXPECT_EQ(target_->pathBytes(), folder.root() + "/caf\\351 \\\\ tool2");
    path_->ChangeValue("/usr/bin/env");
    EXPECT_EQ(target_->pathBytes(), "/usr/bin/env");
}

}  // namespace
}  // namespace tarnel
