// The test watcher and host in a process of its own (the program sni_test_host), reading every
// change as a panel does, so that its work is not counted as the measured program's.
#pragma once

#include <sys/types.h>

#include <string>

namespace tarnel::test {

class TestHostProcess {
  public:
    TestHostProcess(const std::string& program, const std::string& busAddress);
    ~TestHostProcess();
    TestHostProcess(const TestHostProcess&) = delete;
    TestHostProcess& operator=(const TestHostProcess&) = delete;

    bool Started() const { return pid_ != 0; }
    // Gives one byte for every change the host has read.
    int ReadsFd() const { return reads_; }

  private:
    pid_t pid_ = 0;
    int reads_ = -1;
};

}  // namespace tarnel::test
