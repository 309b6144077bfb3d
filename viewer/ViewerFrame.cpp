/*
 * Shows one ViewedLog in a wx frame: a tick list of quantities, a chart pane, a readout of the
 * cursor's row, and a bar with reading progress and messages. A timer calls TakeNews every
 * newsIntervalMs, and TakeNews feeds the log's growth, dropped rows or restart into nav_. Keys,
 * pointer actions and the go-to box change nav_ directly. A change to the view or the ticks ends
 * in Moved, which repaints the chart and refills the readout from nav_'s cursor and shown_. Saves
 * go through the file dialog to the log's savePicture and saveRows.
 */
#include "viewer/ViewerFrame.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dataview.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

#include "ui/FileDialog.h"
#include "viewer/Accessible.h"
#include "viewer/ChartPane.h"
#include "viewer/TypedInput.h"

namespace tarnel::viewer {

namespace {

// The gauge counts in thousandths of the file, so a fraction of 0.4567 shows as 457.
constexpr int kProgressRange = 1000;
// The +/- keys narrow or widen the shown time by this much.
constexpr double kKeyZoom = 0.5;

}  // namespace

ViewerFrame::ViewerFrame(wxWindow* parent, std::unique_ptr<ViewedLog> log)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8(log->title() + " - Tarnel"), wxDefaultPosition,
              wxSize(1000, 640)),
      log_(std::move(log)),
      timer_(this) {
    // The controls must exist before the first TakeNews, which writes to them. That first call
    // shows whatever is already read, without waiting a whole interval for the timer.
    BuildControls();
    Bind(wxEVT_TIMER, &ViewerFrame::OnTimer, this);
    TakeNews();
    timer_.Start(log_->newsIntervalMs());
}

ViewerFrame::~ViewerFrame() {
    // The timer stops first, so no later tick calls into a frame that is being destroyed.
    timer_.Stop();
    log_->cancelReading();
}

bool ViewerFrame::Destroy() {
    // wx deletes a frame some time after Destroy. Stopping the timer here keeps ticks from running
    // TakeNews on a frame that is closing.
    timer_.Stop();
    return wxFrame::Destroy();
}

void ViewerFrame::BuildControls() {
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* goLabel = new wxStaticText(panel, wxID_ANY, "Go to time:");
    goToText_ =
        new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxSize(170, -1), wxTE_PROCESS_ENTER);
    goToText_->SetHint("2026/03/07 09:05:02");
    auto* go = new wxButton(panel, wxID_ANY, "Go");
    auto* sizeLabel = new wxStaticText(panel, wxID_ANY, "Picture size:");
    sizeText_ = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxSize(100, -1));
    sizeText_->SetHint("as shown");
    auto* savePng = new wxButton(panel, wxID_ANY, "Save &PNG...");
    auto* saveSvg = new wxButton(panel, wxID_ANY, "Save S&VG...");
    auto* saveRange = new wxButton(panel, wxID_ANY, "Save &Range...");
    top->Add(goLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(goToText_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(go, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    top->AddStretchSpacer();
    top->Add(sizeLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(sizeText_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(savePng, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(saveSvg, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(saveRange, 0, wxALIGN_CENTER_VERTICAL);

    quantities_ = new wxCheckListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(190, -1));
    ChartPane::Actions actions;
    actions.draw = [this](cairo_t* cr, int width, int height) {
        log_->draw(cr, width, height, View());
    };
    actions.timeAtX = [this](double x) { return log_->timeAtX(View(), x); };
    actions.zoomAround = [this](double anchor, double factor) {
        // Each action that changes nav_ takes the log's times afresh, because the log may have
        // grown since the last call.
        nav_.zoomAround(log_->times(), anchor, factor);
        Moved();
    };
    actions.panBy = [this](double seconds) {
        nav_.panBy(log_->times(), seconds);
        Moved();
    };
    actions.pointAt = [this](double time) {
        const SampleTimes times = log_->times();
        // A point before the first sample finds no sample, and the cursor stays where it was.
        if (const auto sample = lastSampleAtOrBefore(times, time)) {
            nav_.setCursor(times, *sample);
            Moved();
        }
    };
    actions.key = [this](const wxKeyEvent& event) { return OnChartKey(event); };
    chart_ = new ChartPane(panel, std::move(actions));

    readout_ = new wxDataViewListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(320, -1),
                                      wxDV_ROW_LINES | wxDV_SINGLE);
    readout_->AppendTextColumn("Quantity", wxDATAVIEW_CELL_INERT, 150);
    readout_->AppendTextColumn("Value", wxDATAVIEW_CELL_INERT, 160, wxALIGN_RIGHT);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(quantities_, 0, wxEXPAND | wxRIGHT, 4);
    middle->Add(chart_, 1, wxEXPAND | wxRIGHT, 4);
    middle->Add(readout_, 0, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    message_ = new wxStaticText(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    progress_ = new wxGauge(panel, wxID_ANY, kProgressRange, wxDefaultPosition, wxSize(200, -1));
    cancel_ = new wxButton(panel, wxID_CANCEL, "Cancel");
    bottom->Add(message_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    bottom->Add(progress_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bottom->Add(cancel_, 0, wxALIGN_CENTER_VERTICAL);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 6);
    column->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(bottom, 0, wxEXPAND | wxALL, 6);
    panel->SetSizer(column);

    SetAccessibleName(*quantities_, "Quantities");
    SetAccessibleName(*readout_, "Cursor");
    SetAccessibleName(*chart_, "Chart");
    SetAccessibleName(*goToText_, "Go to time");
    SetAccessibleName(*sizeText_, "Picture size");

    quantities_->Bind(wxEVT_CHECKLISTBOX, &ViewerFrame::OnTick, this);
    goToText_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { GoToTypedTime(); });
    go->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { GoToTypedTime(); });
    savePng->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveButton(PictureFormat::Png); });
    saveSvg->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveButton(PictureFormat::Svg); });
    saveRange->Bind(wxEVT_BUTTON, &ViewerFrame::OnSaveRange, this);
    cancel_->Bind(wxEVT_BUTTON, &ViewerFrame::OnCancel, this);
    // The chart takes the focus so that the navigation keys work at once.
    chart_->SetFocus();
}

void ViewerFrame::ListQuantities() {
    const std::vector<std::string>& titles = log_->quantityTitles();
    // The list is rebuilt only when the number of titles changes, so the user's ticks survive
    // every timer call.
    if (quantities_->GetCount() == titles.size()) {
        return;
    }
    wxArrayString items;
    for (const std::string& title : titles) {
        items.Add(wxString::FromUTF8(title));
    }
    quantities_->Set(items);
    // The old indices in shown_ may not fit the new list, so they are cleared along with it.
    shown_.clear();
    if (!items.empty()) {
        // The first quantity, as the main window's graph starts on it.
        quantities_->Check(0);
        quantities_->SetSelection(0);
        shown_ = {0};
    }
}

void ViewerFrame::TakeNews() {
    const LogNews news = log_->takeNews();
    const SampleTimes times = log_->times();
    ListQuantities();
    // changed is worked out from the news before nav_ moves: 500 rows before and 520 now counts as
    // growth.
    const bool changed = news.restarted || news.dropped > 0 || times.count != news.rowsBefore;
    if (news.restarted) {
        // A restart throws the old view away, cursor included, and shows the whole new log.
        nav_ = Navigation();
        nav_.showAll(times);
    } else {
        // Dropping must come before growth, because rowsBefore is counted after the dropped rows
        // are gone.
        if (news.dropped > 0) {
            nav_.dropOldest(times, news.dropped);
        }
        if (times.count != news.rowsBefore) {
            nav_.grew(times, news.rowsBefore);
        }
    }
    ShowReadingState();
    if (changed) {
        Moved();
    }
}

void ViewerFrame::ShowReadingState() {
    const ReadingState state = log_->readingState();
    const int done = static_cast<int>(std::lround(state.fraction * kProgressRange));
    // Each widget is set only when its value differs, since this runs on every tick.
    if (progress_->GetValue() != done) {
        progress_->SetValue(done);
    }
    if (state.message != readingMessage_) {
        readingMessage_ = state.message;
        SetMessage(readingMessage_);
    }
    // The row is laid out again only when the bar and its Cancel come or go.
    if (progress_->IsShown() != state.reading) {
        progress_->Show(state.reading);
        cancel_->Show(state.reading);
        message_->GetParent()->Layout();
    }
}

void ViewerFrame::OnTimer(wxTimerEvent&) {
    TakeNews();
}

void ViewerFrame::OnCancel(wxCommandEvent&) {
    log_->cancelReading();
    TakeNews();
}

void ViewerFrame::OnTick(wxCommandEvent&) {
    shown_.clear();
    // shown_ holds the checked indices in list order, and the readout's rows follow that order.
    for (unsigned i = 0; i < quantities_->GetCount(); ++i) {
        if (quantities_->IsChecked(i)) {
            shown_.push_back(i);
        }
    }
    Moved();
}

bool ViewerFrame::OnChartKey(const wxKeyEvent& event) {
    // A key pressed with a modifier is left unhandled; false tells the pane the key was not used.
    if (event.HasModifiers()) {
        return false;
    }
    const SampleTimes times = log_->times();
    switch (event.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            nav_.step(times, -1);
            break;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            nav_.step(times, 1);
            break;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            nav_.page(times, -1);
            break;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            nav_.page(times, 1);
            break;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            nav_.home(times);
            break;
        case WXK_END:
        case WXK_NUMPAD_END:
            nav_.end(times);
            break;
        case '+':
        case '=':
        case WXK_ADD:
        case WXK_NUMPAD_ADD:
            // A kKeyZoom of 0.5 halves the shown stretch around the cursor, and its inverse, 2,
            // doubles it.
            nav_.zoomAroundCursor(times, kKeyZoom);
            break;
        case '-':
        case WXK_SUBTRACT:
        case WXK_NUMPAD_SUBTRACT:
            nav_.zoomAroundCursor(times, 1 / kKeyZoom);
            break;
        default:
            return false;
    }
    Moved();
    return true;
}

void ViewerFrame::GoToTypedTime() {
    const SampleTimes times = log_->times();
    // With no samples there is no day on which to place a time of day.
    if (times.count == 0) {
        SetMessage("The log has no samples yet.");
        return;
    }
    // A bare time of day is placed on the cursor's day, or on the last sample's day when no cursor
    // is set.
    const double reference = times.at(nav_.state().cursor.value_or(times.count - 1));
    const auto typed =
        parseTypedTime(goToText_->GetValue().utf8_string(), localCalendarTime(reference));
    if (!typed) {
        SetMessage(
            "Type a time as the log writes it, such as 2026/03/07 09:05:02, or a time "
            "of day such as 09:05.");
        return;
    }
    // The log writes whole seconds: every sample written with the typed second is at or before
    // it, however many share that second.
    if (!nav_.goToTime(times, secondsOfLocalTime(*typed) + 0.999)) {
        SetMessage("The log begins after that time, at " + log_->timeCell(0) + ".");
        return;
    }
    // On success the reading message comes back, replacing any earlier complaint about the typed
    // text.
    SetMessage(readingMessage_);
    Moved();
}

ShownChart ViewerFrame::View() const {
    // The colours follow the desktop's appearance each time the view is built.
    return {&nav_.state(), shown_, wxSystemSettings::GetAppearance().IsDark()};
}

void ViewerFrame::Moved() {
    chart_->Refresh();
    ShowReadout();
}

void ViewerFrame::ShowReadout() {
    std::vector<std::pair<std::string, std::string>> rows;
    const auto cursor = nav_.state().cursor;
    // With a cursor the readout holds two rows plus one per ticked quantity. With no cursor, or a
    // cursor past the rows, it is empty.
    if (cursor && *cursor < log_->rowCount()) {
        rows.emplace_back("No.", log_->numberCell(*cursor));
        rows.emplace_back("Date/Time", log_->timeCell(*cursor));
        for (const std::size_t q : shown_) {
            rows.emplace_back(log_->quantityTitles()[q], log_->quantityCell(*cursor, q));
        }
    }
    // A changed row count rebuilds the whole list. Otherwise only the cells whose text differs are
    // set.
    if (static_cast<std::size_t>(readout_->GetItemCount()) != rows.size()) {
        readout_->DeleteAllItems();
        for (const auto& [name, value] : rows) {
            wxVector<wxVariant> line;
            line.push_back(wxVariant(wxString::FromUTF8(name)));
            line.push_back(wxVariant(wxString::FromUTF8(value)));
            readout_->AppendItem(line);
        }
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto row = static_cast<unsigned>(i);
        const wxString name = wxString::FromUTF8(rows[i].first);
        const wxString value = wxString::FromUTF8(rows[i].second);
        if (readout_->GetTextValue(row, 0) != name) {
            readout_->SetTextValue(name, row, 0);
        }
        if (readout_->GetTextValue(row, 1) != value) {
            readout_->SetTextValue(value, row, 1);
        }
    }
}

void ViewerFrame::SetMessage(const std::string& text) {
    const wxString shown = wxString::FromUTF8(text);
    if (message_->GetLabel() != shown) {
        message_->SetLabel(shown);
        // The label is cut short with an ellipsis, so the tooltip carries the whole text.
        message_->SetToolTip(shown);
    }
}

void ViewerFrame::OnSaveButton(PictureFormat format) {
    const std::string typedSize = sizeText_->GetValue().utf8_string();
    const auto size = parsePictureSize(typedSize);
    // Empty size text means the chart's own size. Any other text must parse.
    if (!typedSize.empty() && !size) {
        SetMessage(
            "Give the picture's size as width x height in pixels, such as 1600x900, or "
            "leave it empty for the chart's size.");
        return;
    }
    const wxSize shown = chart_->GetClientSize();
    const PictureSize picture = size.value_or(PictureSize{shown.x, shown.y});
    ui::SaveThroughDialog(this, [&](const std::string& path) {
        return log_->savePicture(path, format, picture.width, picture.height, View());
    });
}

void ViewerFrame::OnSaveRange(wxCommandEvent&) {
    const SampleTimes times = log_->times();
    const auto last = lastSampleAtOrBefore(times, nav_.state().to);
    // The range saved is every sample inside from..to. first is one past the last sample strictly
    // before from, which is found by nudging from just below itself. Times 0, 1, 2, 3 with a view
    // of 1.0..2.5 give rows 1..2.
    const auto beforeFirst = lastSampleAtOrBefore(times, std::nextafter(nav_.state().from, -1e300));
    const std::size_t first = beforeFirst ? *beforeFirst + 1 : 0;
    // A view that falls between two samples, such as 1.2..1.8 in that example, gives first 2 and
    // last 1, so nothing is saved.
    if (!last || *last < first) {
        SetMessage("No sample is shown: there is nothing to save.");
        return;
    }
    ui::SaveThroughDialog(
        this, [&](const std::string& path) { return log_->saveRows(path, first, *last); });
}

}  // namespace tarnel::viewer
