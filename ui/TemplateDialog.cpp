/*
 * Builds a wx dialog from a dialog template. The constructor sets the template's font first,
 * because every rectangle is converted from dialog units with it. CreateControl then picks a wx
 * class for each entry from its kind and styles, and shrinks labels that do not fit. Each child
 * that has a template number is indexed in controls_, which Control reads and ReplaceControl
 * updates. An edit and its up-down are paired by being next to each other in template order.
 */
#include "ui/TemplateDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "res/Icons.h"
#include "res/Resource.h"
#include "ui/Placeholder.h"
#include "ui/Resources.h"

namespace tarnel::ui {
namespace {

using res::ControlKind;
namespace style = res::style;

// The closed field of a drop-down combo, whose template height is its open list's: as tall as
// a push button.
constexpr int kComboFieldHeight = 14;
// Labels wider than their rectangle in the dialog font are drawn smaller, down to this size.
constexpr int kSmallestPointSize = 7;

bool has(std::uint32_t styles, std::uint32_t bit) {
    return (styles & bit) != 0;
}

// Only the caption, system menu and minimize box carry over; a template with none of these gets
// frame style 0.
long frameStyle(std::uint32_t styles) {
    long wx = 0;
    if (has(styles, res::dialogStyle::kCaption)) {
        wx |= wxCAPTION;
    }
    if (has(styles, res::dialogStyle::kSysMenu)) {
        wx |= wxSYSTEM_MENU | wxCLOSE_BOX;
    }
    if (has(styles, res::dialogStyle::kMinimizeBox)) {
        wx |= wxMINIMIZE_BOX;
    }
    return wx;
}

// Centre is checked before right, so a style with both bits is centred; neither bit gives left.
long alignment(std::uint32_t styles, long left, long centre, long right) {
    if (has(styles, style::kCenter)) {
        return centre;
    }
    return has(styles, style::kRight) ? right : left;
}

long editStyle(std::uint32_t styles) {
    long wx = alignment(styles, wxTE_LEFT, wxTE_CENTRE, wxTE_RIGHT);
    // Only multi-line edits get wrap or scroll flags. Either horizontal-scroll bit turns wrapping
    // off.
    if (has(styles, style::kMultiLine)) {
        wx |= wxTE_MULTILINE;
        // A multi-line edit without horizontal scrolling wraps its lines.
        wx |= has(styles, style::kAutoHScroll | style::kHScroll) ? wxTE_DONTWRAP | wxHSCROLL
                                                                 : wxTE_WORDWRAP;
    }
    if (has(styles, style::kReadOnly)) {
        wx |= wxTE_READONLY;
    }
    if (has(styles, style::kNoHideSel)) {
        wx |= wxTE_NOHIDESEL;
    }
    return wx;
}

long edgeStyle(std::uint32_t styles) {
    return has(styles, style::kEdge) ? wxBORDER_SUNKEN : wxBORDER_DEFAULT;
}

// The width a control needs to show its label: a static text's best size is not less than its
// current one.
int labelWidth(wxWindow* control) {
    // A static text is measured from its label. Any other control rebuilds its cached best size,
    // which would otherwise still reflect the font before the last change.
    if (const auto* text = dynamic_cast<wxStaticText*>(control)) {
        return text->GetTextExtent(text->GetLabelText()).x;
    }
    control->InvalidateBestSize();
    return control->GetBestSize().x;
}

// The desktop's font is often wider than the one the template was drawn for; a label that would
// be cut or wrapped gets a smaller size instead.
void fitLabel(wxWindow* control, int width) {
    wxFont font = control->GetFont();
    // Goes down one point at a time and measures after each step. It stops at kSmallestPointSize
    // even if the label is still too wide, and a font already at that size or smaller is left
    // alone. A label too wide at 9 and at 8 points ends at 7.
    while (labelWidth(control) > width && font.GetPointSize() > kSmallestPointSize) {
        font.SetPointSize(font.GetPointSize() - 1);
        control->SetFont(font);
    }
}

bool joinsBuddy(const res::ControlTemplate& upDown, const res::ControlTemplate* buddy) {
    // CreateControl asks this from both sides: from the edit with the entry after it, and from the
    // up-down with the entry before it. The edit and the up-down therefore always agree on whether
    // they join.
    return upDown.kind == ControlKind::UpDown && has(upDown.styles, style::kAutoBuddy) &&
           buddy != nullptr && buddy->kind == ControlKind::Edit;
}

}  // namespace

TemplateDialog::TemplateDialog(wxWindow* parent, const res::DialogTemplate& dialogTemplate)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(dialogTemplate.caption), wxDefaultPosition,
               wxDefaultSize, frameStyle(dialogTemplate.styles)),
      template_(dialogTemplate) {
    // SetClientSize comes after SetFont because ConvertDialogToPixels measures this font. A
    // vertical unit is an eighth of the character height, so with a 16-pixel font a 200-unit
    // template is 400 pixels high.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(template_.pointSize);
    SetFont(font);
    SetClientSize(ConvertDialogToPixels(wxSize(template_.cx, template_.cy)));
    // The toolkit paints the background itself; an erase event would build a drawing context
    // for every repaint of any control.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    for (std::size_t i = 0; i < template_.controls.size(); ++i) {
        CreateControl(i);
    }
    for (wxWindow* child : GetChildren()) {
        // IDC_STATIC entries were given wxID_ANY, which wx turns into a negative id, so only
        // numbered controls are indexed. try_emplace keeps the first child when a number repeats.
        if (child->GetId() > 0) {
            controls_.try_emplace(child->GetId(), child);
        }
    }
    SetAffirmativeId(res::IDOK);
}

wxWindow* TemplateDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

wxRect TemplateDialog::ControlRect(int id) const {
    for (const auto& control : template_.controls) {
        // Many controls share IDC_STATIC, so that number never names one.
        if (control.id == id && id != res::IDC_STATIC) {
            return PixelRect(control);
        }
    }
    return {};
}

void TemplateDialog::ReplaceControl(int id, wxWindow* control) {
    // Without a control under this number, nothing is attached: the new window keeps the id, place
    // and size it was created with.
    wxWindow* old = Control(id);
    if (old == nullptr) {
        return;
    }
    control->SetId(id);
    controls_[id] = control;
    // The new control takes the old window's current rectangle rather than the template's, so any
    // later moves carry over.
    control->SetSize(old->GetRect());
    // The old window is still alive here and anchors the tab place; destroying it first would
    // leave nothing to follow.
    control->MoveAfterInTabOrder(old);
    old->Destroy();
}

wxRect TemplateDialog::PixelRect(const res::ControlTemplate& control) const {
    wxRect rect(ConvertDialogToPixels(wxPoint(control.x, control.y)),
                ConvertDialogToPixels(wxSize(control.cx, control.cy)));
    if (control.kind == ControlKind::DropDownCombo) {
        // A combo's template height is its open list, so only the closed field's height is kept,
        // unless the template gives less. With a 16-pixel font, 14 units are 28 pixels.
        rect.height = std::min(rect.height, ConvertDialogToPixels(wxSize(0, kComboFieldHeight)).y);
    } else if (control.kind == ControlKind::Icon) {
        rect.SetSize(wxSize(res::kIconSize, res::kIconSize));
    }
    return rect;
}

void TemplateDialog::CreateControl(std::size_t index) {
    const auto controls = template_.controls;
    const res::ControlTemplate& c = controls[index];
    const res::ControlTemplate* previous = index > 0 ? &controls[index - 1] : nullptr;
    const res::ControlTemplate* next = index + 1 < controls.size() ? &controls[index + 1] : nullptr;
    // Static entries never give their shared number to a window, and so stay out of controls_.
    const int id = c.id == res::IDC_STATIC ? wxID_ANY : c.id;
    const wxString text = wxString::FromUTF8(c.text);
    const wxRect rect = PixelRect(c);
    const wxPoint pos = rect.GetPosition();
    const wxSize size = rect.GetSize();
    switch (c.kind) {
        case ControlKind::PushButton:
            // wxBU_EXACTFIT makes the best size follow the label, which is what fitLabel measures.
            fitLabel(new wxButton(this, id, text, pos, size, wxBU_EXACTFIT), size.x);
            return;
        case ControlKind::DefPushButton: {
            auto* button = new wxButton(this, id, text, pos, size, wxBU_EXACTFIT);
            button->SetDefault();
            fitLabel(button, size.x);
            return;
        }
        case ControlKind::AutoCheckBox:
            fitLabel(new wxCheckBox(this, id, text, pos, size), size.x);
            return;
        case ControlKind::AutoRadioButton:
            fitLabel(new wxRadioButton(this, id, text, pos, size,
                                       has(c.styles, style::kGroup) ? wxRB_GROUP : 0),
                     size.x);
            return;
        case ControlKind::GroupBox:
            new wxStaticBox(this, id, text, pos, size);
            return;
        case ControlKind::Text:
            // wxST_NO_AUTORESIZE keeps the template rectangle while fitLabel shrinks the font.
            fitLabel(new wxStaticText(this, id, text, pos, size,
                                      wxST_NO_AUTORESIZE | edgeStyle(c.styles) |
                                          alignment(c.styles, wxALIGN_LEFT,
                                                    wxALIGN_CENTRE_HORIZONTAL, wxALIGN_RIGHT)),
                     size.x);
            return;
        case ControlKind::BlackRect:
        case ControlKind::EtchedFrame:
            new Placeholder(this, id, rect, c.kind);
            return;
        case ControlKind::Icon:
            new wxStaticBitmap(this, id, ResourceIcon(c.image), pos, size);
            return;
        case ControlKind::Edit:
            // An edit followed by its auto-buddy up-down becomes one spin control under the edit's
            // number and rectangle. The template's edit text is not used.
            if (next != nullptr && joinsBuddy(*next, &c)) {
                const long arrows = has(next->styles, style::kArrowKeys) ? wxSP_ARROW_KEYS : 0;
                new wxSpinCtrl(this, id, wxEmptyString, pos, size,
                               arrows | alignment(c.styles, wxALIGN_LEFT, wxALIGN_CENTRE_HORIZONTAL,
                                                  wxALIGN_RIGHT));
            } else {
                new wxTextCtrl(this, id, text, pos, size, editStyle(c.styles));
            }
            return;
        case ControlKind::ListView:
            if (has(c.styles, style::kOwnerData)) {
                // The native list view: rows drawn on demand, and read by screen readers.
                new wxDataViewCtrl(
                    this, id, pos, size,
                    edgeStyle(c.styles) |
                        (has(c.styles, style::kSingleSel) ? wxDV_SINGLE : wxDV_MULTIPLE) |
                        (has(c.styles, style::kGridLines) ? wxDV_HORIZ_RULES | wxDV_VERT_RULES
                                                          : 0));
                return;
            }
            new wxListCtrl(this, id, pos, size,
                           wxLC_REPORT | edgeStyle(c.styles) |
                               (has(c.styles, style::kSingleSel) ? wxLC_SINGLE_SEL : 0));
            return;
        case ControlKind::ListBox:
            if (has(c.styles, style::kOwnerData)) {
                // Its owner keeps the lines: the native list view of one column, without a
                // heading, read by screen readers as the list views are.
                new wxDataViewCtrl(this, id, pos, size,
                                   edgeStyle(c.styles) | wxDV_SINGLE | wxDV_NO_HEADER);
                return;
            }
            new wxListBox(this, id, pos, size, 0, nullptr,
                          wxLB_SINGLE | edgeStyle(c.styles) |
                              (has(c.styles, style::kSorted) ? wxLB_SORT : 0) |
                              (has(c.styles, style::kHScroll) ? wxLB_HSCROLL : 0));
            return;
        case ControlKind::DropDownCombo:
            new wxChoice(this, id, pos, size);
            return;
        case ControlKind::UpDown:
            // A joined up-down creates no window, so Control returns null for its number.
            if (!joinsBuddy(c, previous)) {
                new wxSpinButton(
                    this, id, pos, size,
                    wxSP_VERTICAL | (has(c.styles, style::kArrowKeys) ? wxSP_ARROW_KEYS : 0));
            }
            return;
    }
}

}  // namespace tarnel::ui
