// What the bare toolkit windows of the benchmarks do with a watched process, whatever draws them:
// every sample reads its stat, status and io through files kept open and gives the watch's 14
// changing figures as texts and one point of the graph, as a plain program would.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace tarnel::bench {

class BareWatch {
  public:
    static constexpr int kGraphWidth = 600;
    static constexpr int kGraphHeight = 100;

    explicit BareWatch(int pid);
    BareWatch(const BareWatch&) = delete;
    BareWatch& operator=(const BareWatch&) = delete;
    ~BareWatch();

    // One sample; false when nothing new is to be shown (the first, or an unreadable one).
    bool sample();
    const std::array<std::string, 14>& texts() const { return texts_; }
    // The processor percents of the newest samples, one per pixel, oldest first.
    const std::deque<int>& points() const { return points_; }

  private:
    bool read(int fd);

    int stat_ = -1;
    int status_ = -1;
    int io_ = -1;
    std::array<char, 4096> buffer_{};
    double ticksPerSecond_ = 100;
    double processors_ = 1;
    std::int64_t startUs_ = 0;
    std::int64_t lastUs_ = 0;
    long long lastUser_ = 0;
    long long lastKernel_ = 0;
    long long baseRead_ = 0;
    long long baseWrite_ = 0;
    bool first_ = true;
    std::array<std::string, 14> texts_;
    std::deque<int> points_;
};

}  // namespace tarnel::bench
