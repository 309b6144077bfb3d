#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <memory>
#include <string>

#include "tests/support/wx/WaitUntil.h"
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

// Where the entry draws its text, relative to the edit: what the user sees of it.
int textOffset(wxTextCtrl& edit) {
    int x = 0;
    gtk_entry_get_layout_offsets(GTK_ENTRY(edit.GetHandle()), &x, nullptr);
    return x;
}

TEST_F(EditTextTest, ShowingTheEndShowsWhatMovingThePointToTheEndShows) {
    GtkWidget* entry = readOnly_->GetHandle();
    ASSERT_TRUE(test::waitUntil([&] { return gtk_widget_get_allocated_width(entry) > 100; }));
    // The window gives its first edit the focus.
    multiLine_->SetFocus();
    ASSERT_FALSE(gtk_widget_is_focus(entry));
    const std::string tooWide = "1,234,567,890,123,456,789,012,345,678,901";
    struct Case {
        const char* what;
        std::string text;
        bool focused;
        bool pointMoves;
    };
    const Case cases[] = {
        {"a figure that fits", "1,234", false, false},
        {"nothing", "", false, false},
        {"a figure wider than the edit", tooWide, false, true},
        {"a figure that fits after a wider one", "98,765", false, false},
        {"a figure that fits, the caret shown", "1,234", true, true},
    };
    for (const Case& c : cases) {
        if (c.focused) {
            gtk_widget_grab_focus(entry);
        }
        ui::ReplaceEditText(*readOnly_, c.text);
        ui::ShowEditTextEnd(*readOnly_);
        const long point = readOnly_->GetInsertionPoint();
        const int shownAt = textOffset(*readOnly_);
        readOnly_->SetInsertionPointEnd();
        EXPECT_EQ(textOffset(*readOnly_), shownAt) << c.what;
        // Every move lays the text out again: the point stays where nothing shows it.
        EXPECT_EQ(point, c.pointMoves ? readOnly_->GetLastPosition() : 0) << c.what;
        if (c.text == tooWide) {
            // Drawn from left of the edit, so that its end shows.
            EXPECT_LT(shownAt, 0);
        }
    }
}

// What the user sees of the edit's text: its width as laid out now and where it is drawn, against
// where the entry has room for text.
struct ShownText {
    int width = 0;
    int drawnAt = 0;
    GdkRectangle room{};
};

ShownText shownText(wxTextCtrl& edit) {
    GtkEntry* entry = GTK_ENTRY(edit.GetHandle());
    ShownText shown;
    pango_layout_get_pixel_size(gtk_entry_get_layout(entry), &shown.width, nullptr);
    gtk_entry_get_text_area(entry, &shown.room);
    shown.drawnAt = textOffset(edit);
    return shown;
}

TEST_F(EditTextTest, AFigureWiderThanItsEditReadsWholeInASmallerSizeAndInItsTooltip) {
    GtkWidget* entry = readOnly_->GetHandle();
    ASSERT_TRUE(test::waitUntil([&] { return gtk_widget_get_allocated_width(entry) > 100; }));
    const double normal = frame_->GetFont().GetFractionalPointSize();
    const std::string wide = "2,726,297,600,000";
    const struct {
        std::string text;
        bool shrinks;
    } cases[] = {
        {"1,234", false},
        {wide, true},
        {wide + ",000", true},
        {"98,765", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ui::ReplaceEditText(*readOnly_, c.text);
        ui::FitEditText(*readOnly_);
        ShownText shown;
        EXPECT_TRUE(test::waitUntil([&] {
            shown = shownText(*readOnly_);
            return shown.width <= shown.room.width;
        })) << shown.width
            << " px of text in " << shown.room.width;
        // Its first digit is in sight.
        EXPECT_GE(shown.drawnAt, shown.room.x);
        EXPECT_EQ(readOnly_->GetValue().utf8_string(), c.text);
        if (c.shrinks) {
            EXPECT_LT(readOnly_->GetFont().GetFractionalPointSize(), normal);
            ASSERT_NE(readOnly_->GetToolTip(), nullptr);
            EXPECT_EQ(readOnly_->GetToolTip()->GetTip().utf8_string(), c.text);
        } else {
            EXPECT_EQ(readOnly_->GetFont().GetFractionalPointSize(), normal);
            EXPECT_EQ(readOnly_->GetToolTip(), nullptr);
        }
    }
}

}  // namespace
}  // namespace tarnel
