// Waiting in a window test for what the display or the window manager does late.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include <functional>

namespace tarnel::test {

// Keeps the events flowing until condition holds; false when it never came within ten seconds.
inline bool waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 400; ++i) {
        wxTheApp->Yield(true);
        if (condition()) {
            return true;
        }
        wxMilliSleep(25);
    }
    return false;
}

}  // namespace tarnel::test
