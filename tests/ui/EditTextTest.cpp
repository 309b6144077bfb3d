#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>

#include "ui/EditText.h"

namespace tarnel {
namespace {

class EditTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_.reset(new wxFrame(nullptr, wxID_ANY, "edits"));
        readOnly_ = new wxTextCtrl(frame_.get(), 1001, "0", wxPoint(0, 0), wxSize(120, 24),
                                   wxTE_READONLY | wxTE_RIGHT);
        multiLine_ =
            new wxTextCtrl(frame_.get(), 1002, "", wxPoint(0, 30), wxSize(120, 60), wxTE_MULTILINE);
        frame_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ++events_; });
        frame_->Show();
    }

    struct Destroy {
        void operator()(wxFrame* frame) const { frame->Destroy(); }
    };
    std::unique_ptr<wxFrame, Destroy> frame_;
    wxTextCtrl* readOnly_ = nullptr;
    wxTextCtrl* multiLine_ = nullptr;
    int events_ = 0;
};

TEST_F(EditTextTest, ReplacesTheTextQuietlyAndTheNextChangeIsStillAnnounced) {
    for (wxTextCtrl* edit : {readOnly_, multiLine_}) {
        for (const char* text :
             {"1,234,567", "12.5 \xc3\xa9", "", "12.5 \xc3\xa9", "12.5 \xc3\xa9"}) {
            ui::ReplaceEditText(*edit, text);
            EXPECT_EQ(edit->GetValue().utf8_string(), text);
            EXPECT_EQ(edit->GetInsertionPoint(), 0) << text;
        }
        EXPECT_EQ(events_, 0);
        // The last text equalled the one before; nothing may stay armed against the next change,
        // as a user's typing makes it.
        edit->AppendText("!");
        EXPECT_EQ(events_, 1);
        events_ = 0;
    }
}

}  // namespace
}  // namespace tarnel
