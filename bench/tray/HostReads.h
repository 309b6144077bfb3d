// What the tray benchmarks share: the process's own processor time, and the test host's reads
// as it announces them from a process of its own.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <string>

namespace tarnel::bench {

// Processor time of every thread of this process, in seconds.
double processCpuSeconds();
// Processor time of the calling thread, in seconds.
double threadCpuSeconds();
// What the threads of this process have used so far: processor time in user space and in the
// kernel, and how often they gave up or lost the processor.
struct ProcessUsage {
    double userSeconds = 0;
    double kernelSeconds = 0;
    long switches = 0;
};
ProcessUsage processUsage();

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

    // Waits until the host has announced `reads` further reads, then runs what they left for the
    // main loop; false when ten seconds passed first. The wait itself does not run the main loop:
    // the program answers the host without it, and the benchmark's own waking stays out.
    bool Await(int reads);
    // The calling thread's processor time spent in the waits of Await so far: the benchmark's own
    // part of what it measures.
    double WaitSeconds() const { return waitSeconds_; }

  private:
    int readsFd_;
    GDBusConnection* connection_ = nullptr;
    double waitSeconds_ = 0;
};

}  // namespace tarnel::bench
