// What the tray benchmarks share: the process's own processor time, and the test host's reads
// as it announces them from a process of its own.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <string>

namespace tarnel::bench {

// Processor time of every thread of this process, in seconds.
double processCpuSeconds();

// The host's reads as they are announced on its output; and the watcher's items, asked on a
// connection of the benchmark's own.
class HostReads {
  public:
    HostReads(const std::string& address, int readsFd);
    ~HostReads();
    HostReads(const HostReads&) = delete;
    HostReads& operator=(const HostReads&) = delete;

    // Waits until the host's watcher is on the bus; false when ten seconds passed first.
    bool AwaitWatcher();
    // How many items the host's watcher holds.
    std::size_t Registered();
    // Runs the main loop until the watcher holds `items`; false when ten seconds passed first.
    bool AwaitRegistered(std::size_t items);

    // Runs the main loop, where the program answers the host, until the host has announced
    // `reads` further reads, then what they left for it; false when ten seconds passed first.
    bool Await(int reads);

  private:
    int readsFd_;
    GDBusConnection* connection_ = nullptr;
};

}  // namespace tarnel::bench
