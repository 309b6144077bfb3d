// Waiting in a window test for what the display or the window manager does late.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

namespace tarnel::test {

// Keeps the events flowing until condition holds; false when it never came within the time.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds within = std::chrono::seconds(10)) {
    constexpr std::chrono::milliseconds kStep(25);
    for (auto waited = std::chrono::milliseconds(0); waited < within; waited += kStep) {
        wxTheApp->Yield(true);
        if (condition()) {
            return true;
        }
        wxMilliSleep(static_cast<unsigned long>(kStep.count()));
    }
    return false;
}

}  // namespace tarnel::test
