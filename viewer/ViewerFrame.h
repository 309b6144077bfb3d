// The log viewer's window: the quantities to tick, the chart, the cursor's readout, going to a
// time, saving the picture and the shown rows, and the progress of a file still being read.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "viewer/Navigation.h"
#include "viewer/ViewedLog.h"

class wxButton;
class wxCheckListBox;
class wxDataViewListCtrl;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

namespace tarnel::viewer {

class ChartPane;

class ViewerFrame : public wxFrame {
  public:
    ViewerFrame(wxWindow* parent, std::unique_ptr<ViewedLog> log);
    ~ViewerFrame() override;
    // Stops taking news at once: what the log reads may go before the frame is deleted.
    bool Destroy() override;

    // For tests and for the owner: the parts a user reaches.
    ViewedLog& Log() const { return *log_; }
    const Navigation& Nav() const { return nav_; }
    ChartPane& Chart() const { return *chart_; }
    wxCheckListBox& Quantities() const { return *quantities_; }
    wxDataViewListCtrl& Readout() const { return *readout_; }
    wxTextCtrl& GoToText() const { return *goToText_; }
    wxTextCtrl& PictureSizeText() const { return *sizeText_; }
    wxStaticText& Message() const { return *message_; }
    wxGauge& Progress() const { return *progress_; }
    wxButton& CancelButton() const { return *cancel_; }
    // The quantities ticked, in the list's order.
    const std::vector<std::size_t>& Shown() const { return shown_; }

    // Takes in what the log gained; the timer calls it, tests may call it at once.
    void TakeNews();
    // Key presses of the chart; true when the key moved something.
    bool OnChartKey(const wxKeyEvent& event);
    // Goes to the time in the "Go to time" edit, as Enter there and its button do.
    void GoToTypedTime();

  private:
    void BuildControls();
    // Lists the log's quantities once its titles are known.
    void ListQuantities();
    void OnTick(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSaveButton(PictureFormat format);
    void OnSaveRange(wxCommandEvent& event);
    void ShowReadingState();
    // After any move: the chart and the readout show the new state.
    void Moved();
    void ShowReadout();
    void SetMessage(const std::string& text);
    ShownChart View() const;

    std::unique_ptr<ViewedLog> log_;
    Navigation nav_;
    std::vector<std::size_t> shown_;
    ChartPane* chart_ = nullptr;
    wxCheckListBox* quantities_ = nullptr;
    wxDataViewListCtrl* readout_ = nullptr;
    wxTextCtrl* goToText_ = nullptr;
    wxTextCtrl* sizeText_ = nullptr;
    wxStaticText* message_ = nullptr;
    wxGauge* progress_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxTimer timer_;
    std::string readingMessage_;  // the log's own note, kept under other messages
};

}  // namespace tarnel::viewer
