/*
 * Reads a root process and its descendants as one. Each read samples every member and hands the
 * counters of members no longer read to their parent's pending, or to departed_ when no member
 * holds them. It then sums everything into the sample and, from a process listing, takes in
 * processes whose parent is a running member. Pending and grown keep a reaped child from counting
 * twice: its figures stay in the parent's pending until the parent's reaped-child counters have
 * grown by as much.
 */
#include "engine/watch/ProcessTree.h"

#include <algorithm>
#include <utility>

namespace tarnel {
namespace {

// How much a counter grew; a counter read lower than before has not grown.
std::uint64_t growth(std::uint64_t now, std::uint64_t before) {
    // Unsigned subtraction would wrap on a counter read lower: 5 after 8 gives 0, not a huge
    // growth.
    return now > before ? now - before : 0;
}

// Takes from pending what grew: the parent's figures now hold it.
void absorb(std::uint64_t& pending, std::uint64_t grown) {
    // Clamped so pending never wraps: pending 300 with grown 500 leaves 0, and pending 500 with
    // grown 300 leaves 200 still to show.
    pending -= std::min(pending, grown);
}

}  // namespace

ProcessTree::Held& ProcessTree::Held::operator+=(const Held& other) {
    kernelNs += other.kernelNs;
    userNs += other.userNs;
    readBytes += other.readBytes;
    writeBytes += other.writeBytes;
    return *this;
}

// The process's own processor time plus what its figures hold for children it reaped; the bytes
// are its own counters only.
ProcessTree::Held ProcessTree::Member::held() const {
    return {figures.kernelNs + figures.childKernelNs, figures.userNs + figures.childUserNs,
            figures.readBytes, figures.writeBytes};
}

// A new member starts with joined set, so it counts as running until its first reading.
void ProcessTree::join(ProcessIdentity process) {
    Member member;
    member.identity = process;
    members_.push_back(member);
}

// Clearing listed_ makes every listed process new at the first listing, so all of them are weighed
// as candidates.
void ProcessTree::reset(ProcessIdentity root) {
    members_.clear();
    join(root);
    departed_ = {};
    residentPeak_ = privatePeak_ = 0;
    processCount_ = 0;
    first_ = true;
    running_ = false;
    listed_.clear();
}

bool ProcessTree::read(Platform& platform, ProcessSample& sample) {
    // first_ is cleared here so that only this call takes in descendants before reading.
    const bool first = std::exchange(first_, false);
    if (first) {
        takeInDescendants(platform);
    }
    readMembers(platform);
    const bool anyRead =
        std::any_of(members_.begin(), members_.end(), [](const Member& m) { return m.read; });
    const bool rootRuns = !members_.empty() && members_.front().read && !members_.front().ended;
    // At the first reading only the root decides; later the cycle is live when a member ran last
    // time and one could be read now, so the cycle that finds all ended still reports.
    const bool live = first ? rootRuns : running_ && anyRead;
    // Must run after the reading and before the sums: it removes gone members and moves their
    // counters into parents' pending or departed_, so the totals do not drop.
    settleGone();

    Held total = departed_;
    std::uint64_t resident = 0;
    std::uint64_t privateBytes = 0;
    processCount_ = 0;
    // Example: a child handed 40 to its parent's pending at the reap; when the parent's
    // reaped-child figures grow by 40, pending falls to 0 and the total stays the same.
    for (Member& m : members_) {
        absorb(m.pending.kernelNs, m.grown.kernelNs);
        absorb(m.pending.userNs, m.grown.userNs);
        absorb(m.pending.readBytes, m.grown.readBytes);
        absorb(m.pending.writeBytes, m.grown.writeBytes);
        total += m.held();
        total += m.pending;
        resident += m.figures.resident;
        privateBytes += m.figures.privateBytes;
        ++processCount_;
    }
    // The peaks are of the summed memory, kept across cycles, not sums of the members' own peaks.
    residentPeak_ = std::max(residentPeak_, resident);
    privatePeak_ = std::max(privatePeak_, privateBytes);
    sample.kernelTime = hundredNs(total.kernelNs);
    sample.userTime = hundredNs(total.userNs);
    sample.readBytes = static_cast<std::int64_t>(total.readBytes);
    sample.writeBytes = static_cast<std::int64_t>(total.writeBytes);
    sample.workingSet = static_cast<std::int64_t>(resident);
    sample.peakWorkingSet = static_cast<std::int64_t>(residentPeak_);
    sample.pagefileUsage = static_cast<std::int64_t>(privateBytes);
    sample.peakPagefileUsage = static_cast<std::int64_t>(privatePeak_);

    // A process joining here is first sampled next cycle; meanwhile its joined flag makes running_
    // true.
    if (!first) {
        takeInDescendants(platform);
    }
    running_ =
        std::any_of(members_.begin(), members_.end(), [](const Member& m) { return m.runs(); });
    return live;
}

void ProcessTree::readMembers(Platform& platform) {
    for (Member& m : members_) {
        // Taken before the sample overwrites figures: the growth of these counters is what absorbs
        // pending.
        const Held before{m.figures.childKernelNs, m.figures.childUserNs, m.figures.readBytes,
                          m.figures.writeBytes};
        const MemberSampleParts parts =
            platform.sampleMember(m.identity.pid, m.identity.created, m.figures);
        // From here on, runs() depends on what this reading found.
        m.joined = false;
        // A member not read stays in members_ only until settleGone at this cycle.
        m.read = parts.lineage.has_value();
        if (!m.read) {
            continue;
        }
        m.parentPid = parts.lineage->parentPid;
        m.ended = parts.lineage->ended;
        if (m.ended) {
            // An ended process holds no memory, whatever was read of it before.
            m.figures.resident = m.figures.privateBytes = 0;
        }
        // Example: a reaped-child kernel figure of 700 after 500 gives a grown kernel time of 200.
        m.grown = {growth(m.figures.childKernelNs, before.kernelNs),
                   growth(m.figures.childUserNs, before.userNs),
                   growth(m.figures.readBytes, before.readBytes),
                   growth(m.figures.writeBytes, before.writeBytes)};
    }
}

void ProcessTree::settleGone() {
    // A child joins after its parent, so from the back children come first: a parent gone in
    // the same cycle passes on what its children handed it.
    for (auto m = members_.rbegin(); m != members_.rend(); ++m) {
        if (m->read) {
            continue;
        }
        // What the gone member held, plus what it was still owed for its own reaped children, is
        // handed up whole.
        Held handed = m->held();
        handed += m->pending;
        // A parent that is no member, or the member itself, sends the amount to departed_, kept
        // until reset.
        Member* parent = memberOf(m->parentPid);
        (parent != nullptr && parent != &*m ? parent->pending : departed_) += handed;
    }
    // Erased only after the loop, so the iterators and the parent pointers above stay valid.
    std::erase_if(members_, [](const Member& m) { return !m.read; });
}

void ProcessTree::takeInDescendants(Platform& platform) {
    // A failed listing leaves listed_ unchanged, so processes new since the last success are found
    // at the next one.
    if (!platform.processIds(listing_)) {
        return;
    }
    // The processes new since the last listing; an older one whose parent is a member is one
    // already.
    candidates_.clear();
    // Each search starts from the last position, so with the listing in ascending order listed_ is
    // walked once.
    auto seen = listed_.begin();
    for (const std::uint32_t pid : listing_) {
        seen = std::lower_bound(seen, listed_.end(), pid);
        if (seen == listed_.end() || *seen != pid) {
            // An ended process never becomes a candidate, nor does one whose lineage cannot be
            // read.
            if (const auto lineage = platform.processLineage(pid); lineage && !lineage->ended) {
                candidates_.push_back({pid, *lineage});
            }
        }
    }
    // The swap keeps both buffers, so later listings reuse their capacity.
    std::swap(listed_, listing_);
    // A new child of a new member joins with it, whatever order the identifiers came in.
    for (bool joined = true; joined;) {
        joined = false;
        for (Candidate& c : candidates_) {
            // A joined candidate is marked with pid 0 and skipped; if child 30 of new member 20
            // comes first, one pass joins 20 and the next joins 30.
            const Member* parent = c.pid != 0 ? memberOf(c.lineage.parentPid) : nullptr;
            if (parent != nullptr && parent->runs() && memberOf(c.pid) == nullptr) {
                join({c.pid, c.lineage.startTime});
                c.pid = 0;
                joined = true;
            }
        }
    }
}

// The pointer is into members_ and stays valid only until members_ next grows or is erased from.
ProcessTree::Member* ProcessTree::memberOf(std::uint32_t pid) {
    const auto m = std::find_if(members_.begin(), members_.end(),
                                [pid](const Member& member) { return member.identity.pid == pid; });
    return m == members_.end() ? nullptr : &*m;
}

}  // namespace tarnel
