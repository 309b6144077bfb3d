// The test watcher and host as a program of its own, for measurements in which the panel's work
// must not count as the program's: serves the bus at argv[1] and writes one byte to its output
// for every change it has read.
#include <gio/gio.h>
#include <unistd.h>

#include "tests/app/tray/TestWatcher.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    tarnel::test::TestWatcher watcher(argv[1]);
    if (!watcher.Start()) {
        return 1;
    }
    watcher.ReadChanges([] {
        if (::write(STDOUT_FILENO, "r", 1) != 1) {
            std::_Exit(1);
        }
    });
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
