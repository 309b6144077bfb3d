// The main dialog driven as a user drives it: texts read from its controls, clicks sent as the
// controls send them, the timers' work called directly; and a fixture over the scripted platform.
#pragma once

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main/CTarnelDlg.h"
#include "app/processlist/ProcessListView.h"
#include "app/settings/Settings.h"
#include "app/tray/TrayIcons.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "res/Resource.h"

namespace tarnel::test {

class MainDialogDriver {
  public:
    template <class T>
    T* control(int id) const {
        T* found = dialog->ControlAs<T>(id);
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }

    // An edit's value, or any other control's label.
    std::string text(int id) const {
        wxWindow* window = dialog->Control(id);
        if (window == nullptr) {
            ADD_FAILURE() << "no control " << id;
            return {};
        }
        if (const auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
            return edit->GetValue().utf8_string();
        }
        return window->GetLabel().utf8_string();
    }

    bool enabled(int id) const { return dialog->Control(id)->IsEnabled(); }

    void send(wxWindow* source, wxEventType type, int value = 0) {
        wxCommandEvent event(type, source->GetId());
        event.SetEventObject(source);
        event.SetInt(value);
        source->GetEventHandler()->ProcessEvent(event);
    }

    void click(int id) { send(dialog->Control(id), wxEVT_BUTTON); }

    void check(int id, bool on) {
        auto* box = control<wxCheckBox>(id);
        box->SetValue(on);
        send(box, wxEVT_CHECKBOX, on ? 1 : 0);
    }

    void chooseRadio(int id) {
        auto* radio = control<wxRadioButton>(id);
        radio->SetValue(true);
        send(radio, wxEVT_RADIOBUTTON, 1);
    }

    void chooseQuantity(int item) {
        auto* box = control<wxChoice>(res::IDC_GRAPH_QUANTITY);
        box->SetSelection(item);
        send(box, wxEVT_CHOICE, item);
    }

    void typePath(const std::string& path) {
        control<wxTextCtrl>(res::IDC_FILE_PATH)->ChangeValue(wxString::FromUTF8(path));
    }

    // How many rows the process list's control is given.
    unsigned listedRows() const {
        const auto* model = dynamic_cast<wxDataViewListModel*>(
            control<wxDataViewCtrl>(res::IDC_PROCESS_LIST)->GetModel());
        return model == nullptr ? 0 : model->GetCount();
    }

    // Selects the list row that shows this process.
    void selectRow(std::uint32_t pid) {
        ProcessListView& list = dialog->ProcessList();
        for (long row = 0; row < list.rowCount(); ++row) {
            if (list.rowPid(row) == pid) {
                list.selectRow(row);
                return;
            }
        }
        ADD_FAILURE() << "no row shows process " << pid;
    }

    std::unique_ptr<CTarnelDlg> dialog;
};

class MainDialogTest : public ::testing::Test, public MainDialogDriver {
  protected:
    MainDialogTest() { settings.trayIcon = 0; }
    // Before the platform and the settings that the dialog uses.
    ~MainDialogTest() override { dialog.reset(); }

    CTarnelDlg& open() {
        dialog = std::make_unique<CTarnelDlg>(platform, settings);
        return *dialog;
    }

    ScriptedPlatform platform;
    Settings settings;
};

}  // namespace tarnel::test
