// A Linux platform and a started test child that answers its commands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TestChild.h"

namespace tarnel::test {

class LinuxChildTest : public ::testing::Test {
  protected:
    // Starts the child and checks that it answers "pid" with its own identifier; a fatal failure
    // here skips the test body, so every test begins with a child that responds.
    void SetUp() override {
        auto started = TestChild::start();
        ASSERT_TRUE(started);
        child.emplace(std::move(*started));
        pid = static_cast<std::uint32_t>(child->pid());
        ASSERT_EQ(child->ask("pid"), std::to_string(pid));
    }

    // Opens a new reading reference on each call, keeping only the reference and dropping any
    // refusal.
    ProcessRef open() { return platform.openProcess(pid, ProcessUse::Read).process; }

    LinuxPlatform platform;
    std::optional<TestChild> child;
    std::uint32_t pid = 0;
};

}  // namespace tarnel::test
