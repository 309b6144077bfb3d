// A process with its descendants, read as one: the processes whose parent is a member become
// members, and each cycle's figures are the sums over the members, with what ended members used.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/watch/ProcessReading.h"
#include "engine/watch/SampleRecord.h"
#include "platform/Platform.h"

namespace tarnel {

class ProcessTree {
  public:
    // Forgets every member: root, a running process whose start is known, is the only one.
    void reset(ProcessIdentity root);

    // One cycle. Reads every member and writes the sums into sample: processor time and bytes
    // read and written as counters that never fall (an ended member's last figures stay, unless
    // a member reaped it, whose own figures then hold them), resident and private memory of the
    // members that run, and as peaks the highest sums seen. Then the processes whose parent is
    // a member join, to be read from the next cycle on; at the first reading the root's
    // descendants join before it is read, so that they are part of what later cycles are
    // measured against. False when the root does not run at the first reading, or when no
    // member ran at the last one: the cycle that first finds every member ended is still read,
    // so that it gives their final figures. Allocates nothing once the tree has been as large.
    bool read(Platform& platform, ProcessSample& sample);

    // The processes read at the last reading, ended ones not yet reaped included.
    std::int32_t processCount() const { return processCount_; }

  private:
    // What a member's parent takes into its own figures when it reaps the member.
    struct Held {
        std::uint64_t kernelNs = 0;
        std::uint64_t userNs = 0;
        std::uint64_t readBytes = 0;
        std::uint64_t writeBytes = 0;

        Held& operator+=(const Held& other);
    };
    struct Member {
        ProcessIdentity identity;
        std::uint32_t parentPid = 0;
        ProcessFigures figures;  // as last read
        // Of members it reaped (as their parent when they were last read) that its figures have
        // not yet shown growing by.
        Held pending;
        Held grown;  // how much the figures it holds for reaped children grew at this reading
        bool joined = true;  // not read yet
        bool read = false;   // at this reading
        bool ended = false;

        Held held() const;
        bool runs() const { return joined || (read && !ended); }
    };

    void join(ProcessIdentity process);
    void readMembers(Platform& platform);
    // Hands what the members that are gone held to their parents, children before parents.
    void settleGone();
    void takeInDescendants(Platform& platform);
    Member* memberOf(std::uint32_t pid);

    std::vector<Member> members_;
    Held departed_;  // of members gone with no member to hold their figures
    std::uint64_t residentPeak_ = 0;
    std::uint64_t privatePeak_ = 0;
    std::int32_t processCount_ = 0;
    bool first_ = true;
    bool running_ = false;  // a member ran at the last reading
    // The identifiers of the last listing, to find the processes that are new at this one.
    std::vector<std::uint32_t> listed_;
    std::vector<std::uint32_t> listing_;
    struct Candidate {
        std::uint32_t pid = 0;
        ProcessLineage lineage;
    };
    std::vector<Candidate> candidates_;
};

}  // namespace tarnel
