// A handle to one process for the address-space queries, closed when it goes out of scope. It
// pins the process's identity: queries through it never answer for a later process with the same
// identifier.
#pragma once

#include <cstdint>
#include <utility>

namespace tarnel {

class Platform;

class ProcessHandle {
  public:
    // What an implementation keeps in a handle; its meaning belongs to the implementation.
    struct State {
        std::uint32_t pid = 0;
        std::uint32_t access = 0;
        int dirFd = -1;
        std::uint64_t identity = 0;
        std::uint64_t handleId = 0;  // this handle's own number, for what lasts as long as it
    };

    ProcessHandle() = default;
    ProcessHandle(Platform* owner, const State& state) : owner_(owner), state_(state) {}
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ProcessHandle(ProcessHandle&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), state_(other.state_) {}
    ProcessHandle& operator=(ProcessHandle&& other) noexcept {
        if (this != &other) {
            close();
            owner_ = std::exchange(other.owner_, nullptr);
            state_ = other.state_;
        }
        return *this;
    }
    ~ProcessHandle() { close(); }

    explicit operator bool() const { return owner_ != nullptr; }
    std::uint32_t pid() const { return state_.pid; }
    const State& state() const { return state_; }

    void close();

  private:
    Platform* owner_ = nullptr;
    State state_;
};

}  // namespace tarnel
