#include "platform/linux/ProcessSlots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <new>

namespace tarnel::linux_platform {

namespace {

// Enough for the usual pattern of a few handles at a time plus the watched process; the table
// grows only while more handles than this are open together.
constexpr std::size_t kInitialSlots = 16;

}  // namespace

ExeReading readExeLink(int dirFd, std::span<char> buffer) {
    const ssize_t n = ::readlinkat(dirFd, "exe", buffer.data(), buffer.size());
    if (n >= 0) {
        return {ExeLink::Module, std::string_view(buffer.data(), static_cast<std::size_t>(n))};
    }
    if (errno == EACCES || errno == EPERM) {
        return {ExeLink::Refused, {}};
    }
    // A process without an address space has no exe link but still has its other files; a gone
    // process has none.
    struct stat st {};
    if (errno == ENOENT && ::fstatat(dirFd, "stat", &st, 0) == 0) {
        return {ExeLink::NoModule, {}};
    }
    return {ExeLink::Gone, {}};
}

ProcessSlots::ProcessSlots(int procRootFd) : root_(procRootFd), slots_(kInitialSlots) {}

ProcessSlots::Slot* ProcessSlots::acquire(std::uint32_t pid) {
    // Only whether the link can be read matters here.
    char probe[1];
    auto take = [this](Slot& slot) {
        ++slot.users;
        slot.lastUse = ++useClock_;
        return &slot;
    };
    for (Slot& slot : slots_) {
        if (slot.stale || slot.pid != pid) {
            continue;
        }
        const ExeLink state = readExeLink(slot.dir.get(), probe).state;
        if (state == ExeLink::Module || state == ExeLink::NoModule) {
            return take(slot);
        }
        // Gone (the identifier may belong to a new process now) or no longer ours to read.
        markStale(slot);
        break;
    }

    char name[16];
    const auto end = std::to_chars(name, name + sizeof(name) - 1, pid).ptr;
    *end = '\0';
    UniqueFd dir(::openat(root_, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        return nullptr;
    }
    const ExeLink state = readExeLink(dir.get(), probe).state;
    if (state != ExeLink::Module && state != ExeLink::NoModule) {
        return nullptr;
    }
    Slot* slot = vacantSlot();
    if (slot == nullptr) {
        return nullptr;
    }
    *slot = Slot{};
    slot->pid = pid;
    slot->serial = nextSerial_++;
    slot->dir = std::move(dir);
    slot->stale = false;
    return take(*slot);
}

ProcessSlots::Slot* ProcessSlots::find(std::uint64_t serial) {
    for (Slot& slot : slots_) {
        if (slot.serial == serial && slot.dir) {
            return &slot;
        }
    }
    return nullptr;
}

void ProcessSlots::release(std::uint64_t serial) {
    Slot* slot = find(serial);
    if (slot == nullptr || slot->users == 0) {
        return;
    }
    if (--slot->users == 0 && slot->stale) {
        *slot = Slot{};
    }
}

void ProcessSlots::retainOnly(std::span<const std::uint32_t> pids) {
    for (Slot& slot : slots_) {
        if (slot.dir && !std::binary_search(pids.begin(), pids.end(), slot.pid)) {
            markStale(slot);
        }
    }
}

ProcessSlots::Slot* ProcessSlots::vacantSlot() {
    Slot* best = nullptr;
    for (Slot& slot : slots_) {
        if (!slot.dir) {
            return &slot;
        }
        if (slot.users == 0 && (best == nullptr || slot.lastUse < best->lastUse)) {
            best = &slot;
        }
    }
    if (best != nullptr) {
        return best;
    }
    try {
        return &slots_.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ProcessSlots::markStale(Slot& slot) {
    slot.stale = true;
    if (slot.users == 0) {
        slot = Slot{};
    }
}

}  // namespace tarnel::linux_platform
