// Starts the test child program and talks to it: one command line out, one answer line back.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tarnel::test {

class TestChild {
  public:
    // Starts a child; nullopt when it cannot be started.
    static std::optional<TestChild> start();
    // Starts a child that gets exactly this process identifier (needs the right to choose it);
    // nullopt when that is not possible.
    static std::optional<TestChild> startWithPid(pid_t pid);
    // Starts a copy of the child program made at `path` (its folder must exist), so that the
    // process's executable bears that name; nullopt when it cannot be copied or started.
    static std::optional<TestChild> startCopy(const std::string& path);
    // Starts the copy that startCopy made at path once more.
    static std::optional<TestChild> startAgain(const std::string& path);
    // The child program's own path, for a test that names it.
    static const char* programPath();

    TestChild(TestChild&& other) noexcept;
    TestChild& operator=(TestChild&&) = delete;
    TestChild(const TestChild&) = delete;
    ~TestChild();

    pid_t pid() const { return pid_; }
    // Sends a command and waits for its answer line; "" when the child does not answer.
    std::string ask(const std::string& command);
    // Kills the child if it runs and reaps it; gives its wait status.
    int reap();
    // Asks the child to exit and waits until it has exited, without reaping it.
    bool exitAsZombie();

  private:
    TestChild(pid_t pid, int toChild, int fromChild);
    static std::optional<TestChild> launch(std::optional<pid_t> wantedPid,
                                           const char* program = TARNEL_TEST_CHILD_PATH);

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
    bool reaped_ = false;
};

}  // namespace tarnel::test
