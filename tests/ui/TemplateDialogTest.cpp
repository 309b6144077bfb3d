/*
 * Checks that ui::TemplateDialog turns the main dialog's resource template into wx controls placed
 * and styled as the template says. The tests walk the dialog's child windows in order alongside
 * res::kMainControls, using isKind to accept the wx classes each ControlKind may become. Other
 * tests check that the compact style lets each control's best size fit its rectangle, that
 * ReplaceControl puts a new window in the placeholder's slot, and that popup menus and resource
 * strings match the resource table. Every MainTemplate test builds and shows a fresh dialog, so no
 * test sees another's changes.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "res/Dialogs.h"
#include "res/Menus.h"
#include "ui/Placeholder.h"
#include "ui/Resources.h"
#include "ui/TemplateDialog.h"
#include "ui/Toolkit.h"

namespace tarnel {
namespace {

using res::ControlKind;
namespace style = res::style;

// Some kinds accept more than one class, since a wxDataViewCtrl can stand for a list view or a
// list box. BlackRect and EtchedFrame both become ui::Placeholder, so the placeholder's own Kind()
// must match as well. Any value the switch does not list gives false.
bool isKind(wxWindow* w, ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return dynamic_cast<wxButton*>(w) != nullptr;
        case ControlKind::AutoCheckBox:
            return dynamic_cast<wxCheckBox*>(w) != nullptr;
        case ControlKind::AutoRadioButton:
            return dynamic_cast<wxRadioButton*>(w) != nullptr;
        case ControlKind::GroupBox:
            return dynamic_cast<wxStaticBox*>(w) != nullptr;
        case ControlKind::Text:
            return dynamic_cast<wxStaticText*>(w) != nullptr;
        case ControlKind::BlackRect:
        case ControlKind::EtchedFrame: {
            const auto* placeholder = dynamic_cast<ui::Placeholder*>(w);
            return placeholder != nullptr && placeholder->Kind() == kind;
        }
        case ControlKind::Icon:
            return dynamic_cast<wxStaticBitmap*>(w) != nullptr;
        case ControlKind::Edit:
            return dynamic_cast<wxTextCtrl*>(w) != nullptr;
        case ControlKind::ListView:
            return dynamic_cast<wxListCtrl*>(w) != nullptr ||
                   dynamic_cast<wxDataViewCtrl*>(w) != nullptr;
        case ControlKind::ListBox:
            return dynamic_cast<wxListBox*>(w) != nullptr ||
                   dynamic_cast<wxDataViewCtrl*>(w) != nullptr;
        case ControlKind::DropDownCombo:
            return dynamic_cast<wxChoice*>(w) != nullptr;
        case ControlKind::UpDown:
            return dynamic_cast<wxSpinButton*>(w) != nullptr;
    }
    return false;
}

// Only these kinds are compared with the template text. Edits, lists and icons are not, because
// their text is not a label.
bool hasLabel(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton ||
           kind == ControlKind::AutoCheckBox || kind == ControlKind::AutoRadioButton ||
           kind == ControlKind::GroupBox || kind == ControlKind::Text;
}

// Copies the child windows in the order wx keeps them, so tests can index them and compare the
// list before and after a change.
std::vector<wxWindow*> children(wxWindow* parent) {
    return {parent->GetChildren().begin(), parent->GetChildren().end()};
}

// The main dialog as built, shown so that GTK has sized every control, with the compact style.
class MainTemplate : public ::testing::Test {
  protected:
    // Installed once for the suite, before any dialog is built, because every size these tests
    // check depends on it.
    static void SetUpTestSuite() { ui::InstallCompactStyle(); }
    void SetUp() override {
        dialog_ = std::make_unique<ui::TemplateDialog>(nullptr, res::kMainDialog);
        dialog_->Show();
        // Lets GTK handle the show and size every control before a test reads its rectangle.
        wxTheApp->Yield(true);
    }

    // Template coordinates are dialog units; ConvertDialogToPixels scales them by the dialog's
    // font, so the expected rectangle follows the 9-point font checked below.
    wxRect converted(const res::ControlTemplate& c) const {
        return {dialog_->ConvertDialogToPixels(wxPoint(c.x, c.y)),
                dialog_->ConvertDialogToPixels(wxSize(c.cx, c.cy))};
    }

    std::unique_ptr<ui::TemplateDialog> dialog_;
};

TEST_F(MainTemplate, EveryControlStandsAtItsTemplateRectangleInTemplateOrder) {
    EXPECT_EQ(dialog_->GetTitle(), "Tarnel");
    EXPECT_EQ(dialog_->GetFont().GetPointSize(), 9);
    EXPECT_EQ(dialog_->GetClientSize(), dialog_->ConvertDialogToPixels(wxSize(467, 405)));
    EXPECT_FALSE(dialog_->HasFlag(wxRESIZE_BORDER) || dialog_->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(dialog_->HasFlag(wxMINIMIZE_BOX));

    const auto built = children(dialog_.get());
    // Indexes the built children. It moves only for template entries that make a window of their
    // own, so a skipped UpDown entry leaves it where it is.
    std::size_t next = 0;
    for (const auto& c : res::kMainControls) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << " \"" << c.text << "\"");
        // An UpDown entry makes no window. Its id must find nothing, and the wxSpinCtrl that took
        // its place must answer the arrow keys.
        if (c.kind == ControlKind::UpDown) {
            // Joined to the edit before it: the spin control carries the edit's number.
            EXPECT_EQ(dialog_->Control(c.id), nullptr);
            const auto* spin = dialog_->ControlAs<wxSpinCtrl>(res::IDC_CYCLE);
            ASSERT_NE(spin, nullptr);
            EXPECT_TRUE(spin->HasFlag(wxSP_ARROW_KEYS));
            continue;
        }
        ASSERT_LT(next, built.size());
        wxWindow* w = built[next++];
        // IDC_STATIC is shared by many entries, so they cannot be looked up by id.
        if (c.id != res::IDC_STATIC) {
            EXPECT_EQ(dialog_->Control(c.id), w);
            EXPECT_EQ(w->GetId(), c.id);
        }
        // The template lists IDC_CYCLE as an Edit, but it is built as the spin control, so the
        // Edit kind check would fail for it.
        if (c.id == res::IDC_CYCLE) {
            EXPECT_NE(dynamic_cast<wxSpinCtrl*>(w), nullptr);
        } else {
            EXPECT_TRUE(isKind(w, c.kind));
        }
        const wxRect want = converted(c);
        if (c.kind == ControlKind::DropDownCombo) {
            // The template's height is the open list's; the closed field is shorter.
            EXPECT_EQ(w->GetPosition(), want.GetPosition());
            EXPECT_EQ(w->GetSize().x, want.width);
            EXPECT_LT(w->GetSize().y, want.height);
            // The closed field must still be at least one line of text tall.
            EXPECT_GE(w->GetSize().y, w->GetCharHeight());
        } else {
            EXPECT_EQ(w->GetRect(), want);
        }
        if (c.id != res::IDC_STATIC) {
            EXPECT_EQ(dialog_->ControlRect(c.id), w->GetRect());
        }
        if (hasLabel(c.kind)) {
            EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(c.text));
        }
        // IDC_CYCLE is left out because a spin control does not carry the wxTE alignment flags.
        if (c.kind == ControlKind::Edit && c.id != res::IDC_CYCLE) {
            EXPECT_EQ(w->HasFlag(wxTE_CENTRE), (c.styles & style::kCenter) != 0);
            EXPECT_EQ(w->HasFlag(wxTE_RIGHT), (c.styles & style::kRight) != 0);
        }
        if (c.kind == ControlKind::Text) {
            EXPECT_EQ(w->HasFlag(wxALIGN_CENTRE_HORIZONTAL), (c.styles & style::kCenter) != 0);
        }
    }
    // Equality also proves the dialog holds no window beyond those the template asks for.
    EXPECT_EQ(next, built.size());
}

TEST_F(MainTemplate, KindsKeepTheirTemplateBehaviour) {
    // The template's DefPushButton is expected to be the OK button, which Enter presses.
    EXPECT_EQ(dialog_->GetDefaultItem(), dialog_->Control(res::IDOK));

    // The process list keeps no rows of its own: it is the native list, with grid lines.
    auto* list = dialog_->ControlAs<wxDataViewCtrl>(res::IDC_PROCESS_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->HasFlag(wxDV_MULTIPLE));
    EXPECT_TRUE(list->HasFlag(wxDV_HORIZ_RULES));
    EXPECT_TRUE(list->HasFlag(wxDV_VERT_RULES));

    // The two radio buttons form one group although other controls stand between them.
    auto* file = dialog_->ControlAs<wxRadioButton>(res::IDC_MODE_FILE);
    auto* process = dialog_->ControlAs<wxRadioButton>(res::IDC_MODE_PROCESS);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(process, nullptr);
    // Setting one button clears the other only when both are in the same group, so checking both
    // directions shows they form one group.
    process->SetValue(true);
    EXPECT_FALSE(file->GetValue());
    file->SetValue(true);
    EXPECT_FALSE(process->GetValue());

    // The graph's placeholder is the template's BlackRect, drawn with a black background.
    EXPECT_EQ(dialog_->Control(res::IDC_GRAPH)->GetBackgroundColour(), *wxBLACK);
}

TEST_F(MainTemplate, CompactStyleFitsControlsAndTheirLabelsInTheirRectangles) {
    for (wxWindow* w : children(dialog_.get())) {
        SCOPED_TRACE(testing::Message()
                     << "control " << w->GetId() << " \"" << w->GetLabel().utf8_string() << "\"");
        const wxSize size = w->GetSize();
        // Without this the best size could be the cached one from before the style or font took
        // effect.
        w->InvalidateBestSize();
        const wxSize best = w->GetBestSize();
        // Buttons, check boxes and radio buttons must fit both ways. Edits, spin controls and
        // choices are checked only in height, since their text scrolls sideways. Static text is
        // measured by its label's extent and must not shrink below 7 points.
        if (dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w) ||
            dynamic_cast<wxRadioButton*>(w)) {
            EXPECT_LE(best.y, size.y);
            EXPECT_LE(best.x, size.x);
        } else if (dynamic_cast<wxTextCtrl*>(w) || dynamic_cast<wxSpinCtrl*>(w) ||
                   dynamic_cast<wxChoice*>(w)) {
            EXPECT_LE(best.y, size.y);
        } else if (auto* text = dynamic_cast<wxStaticText*>(w)) {
            const wxSize extent = text->GetTextExtent(text->GetLabelText());
            EXPECT_LE(extent.x, size.x);
            EXPECT_LE(extent.y, size.y);
            EXPECT_GE(text->GetFont().GetPointSize(), 7);
        }
    }
}

TEST_F(MainTemplate, AnOwnerDrawnControlTakesThePlaceholdersPlace) {
    const auto before = children(dialog_.get());
    wxWindow* placeholder = dialog_->Control(res::IDC_GRAPH);
    // The placeholder's position among the children, which the replacement must take over.
    const auto index = std::find(before.begin(), before.end(), placeholder) - before.begin();

    // Created as a child of the dialog, so an unchanged child count after the swap shows the
    // placeholder itself was removed.
    auto* graph = new wxWindow(dialog_.get(), wxID_ANY);
    dialog_->ReplaceControl(res::IDC_GRAPH, graph);
    wxTheApp->Yield(true);

    EXPECT_EQ(dialog_->Control(res::IDC_GRAPH), graph);
    // The new window takes on the rectangle recorded for the id, not the size it was created with.
    EXPECT_EQ(graph->GetRect(), dialog_->ControlRect(res::IDC_GRAPH));
    const auto after = children(dialog_.get());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(std::find(after.begin(), after.end(), graph) - after.begin(), index);
}

TEST(Resources, MenusAndStringsOfTheTable) {
    const struct {
        const res::MenuTemplate& menu;
        std::vector<std::pair<int, const char*>> items;
    } menus[] = {
        {res::kProcessMenu, {{32771, "View Virtual Memory"}, {32772, "Exit Process"}}},
        {res::kTrayMenu, {{32773, "Exit"}}},
    };
    for (const auto& m : menus) {
        // Each menu is built from its template, and each item is checked by position for its
        // mapped command id and its label.
        const auto popup = ui::MakePopupMenu(m.menu);
        ASSERT_EQ(popup->GetMenuItemCount(), m.items.size());
        for (std::size_t i = 0; i < m.items.size(); ++i) {
            const wxMenuItem* item = popup->FindItemByPosition(i);
            EXPECT_EQ(item->GetId(), ui::CommandId(m.items[i].first));
            EXPECT_LT(item->GetId(), 0x7fff);  // the largest id a wx menu item takes
            EXPECT_EQ(item->GetItemLabel(), m.items[i].second);
        }
    }

    EXPECT_EQ(ui::ResourceString(101), "Version Tarnel(&A)...");
    // This id is expected to give an empty string.
    EXPECT_TRUE(ui::ResourceString(102).empty());
}

}  // namespace
}  // namespace tarnel
