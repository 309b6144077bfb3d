// The floor of the program's window on its own toolkit: the bare window of the benchmarks made
// with wxWidgets as a plain wx program would make it. Run as the GTK one is, with 14 and a process
// id, it watches that process every 100 ms, shows the watch's changing figures in 14 read-only text
// controls and adds one point to a graph painted whole. Shown until it is killed.
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/mainwin/BareWatch.h"

namespace {

using tarnel::bench::BareWatch;

class Graph : public wxPanel {
  public:
    Graph(wxWindow* parent, const BareWatch& watch)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition,
                  wxSize(BareWatch::kGraphWidth, BareWatch::kGraphHeight)),
          watch_(watch) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &Graph::paint, this);
    }

  private:
    void paint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        std::vector<wxPoint> line;
        int x = 0;
        for (const int p : watch_.points()) {
            line.emplace_back(
                x++, BareWatch::kGraphHeight - 1 - p * (BareWatch::kGraphHeight - 1) / 100);
        }
        if (line.size() > 1) {
            dc.SetPen(*wxGREEN_PEN);
            dc.DrawLines(static_cast<int>(line.size()), line.data());
        }
    }

    const BareWatch& watch_;
};

class Frame : public wxFrame {
  public:
    explicit Frame(int pid)
        : wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(640, 480)), watch_(pid) {
        auto* place = new wxPanel(this);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const auto column = static_cast<int>(i % 8);
            const auto row = static_cast<int>(i / 8);
            entries_[i] = new wxTextCtrl(place, wxID_ANY, "0", wxPoint(column * 130, row * 30),
                                         wxSize(125, -1), wxTE_READONLY);
        }
        graph_ = new Graph(place, watch_);
        graph_->Move(0, 70);
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { sample(); });
        timer_.Start(100);
    }

  private:
    void sample() {
        if (!watch_.sample()) {
            return;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            entries_[i]->ChangeValue(watch_.texts()[i]);
        }
        graph_->Refresh();
    }

    BareWatch watch_;
    std::array<wxTextCtrl*, 14> entries_{};
    Graph* graph_ = nullptr;
    wxTimer timer_;
};

class BareApp : public wxApp {
  public:
    bool OnInit() override {
        if (argc < 3) {
            return false;
        }
        (new Frame(std::atoi(argv[2].utf8_str())))->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(BareApp);
