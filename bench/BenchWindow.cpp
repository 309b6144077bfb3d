/*
 * Starts the wx toolkit once for benchmarks that open windows, setting the back end, OpenGL,
 * locale and style hooks before and after the toolkit's own start.
 */
#include "bench/BenchWindow.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

#include "ui/Toolkit.h"

namespace tarnel::bench {

void startToolkit() {
    // The static's initializer runs only once; if the start failed, this call and every later call
    // abort.
    static const bool started = [] {
        ui::PreferX11Backend();
        ui::LeaveOpenGLUnloaded();
        ui::UseCharacterLocaleOnly();
        wxApp::SetInstance(new wxApp);
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        const bool ok = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
        if (ok) {
            ui::InstallCompactStyle();
            ui::SendIdleAndUpdateUIOnlyWhereAsked();
        }
        return ok;
    }();
    if (!started) {
        std::abort();
    }
}

}  // namespace tarnel::bench
