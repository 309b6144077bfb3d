// A process for tests to watch: it does what each line on its standard input says and answers
// with one line on its standard output. New commands go into the table in main. Addresses are
// written and read in hexadecimal with "0x".
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::uint64_t processCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000U +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t number(const std::string& argument) {
    return std::strtoull(argument.c_str(), nullptr, 10);
}

// Spins in user mode until the process has used ms more milliseconds of processor time; answers
// the process's processor time in ns.
std::string burn(const std::string& argument) {
    const std::uint64_t until = processCpuNs() + number(argument) * 1000000;
    volatile std::uint64_t sink = 0;
    while (processCpuNs() < until) {
        for (int i = 0; i < 100000; ++i) {
            sink = sink + static_cast<std::uint64_t>(i);
        }
    }
    return std::to_string(processCpuNs());
}

// Forks a child that burns ms milliseconds of processor time and exits, and reaps it.
std::string burnInChild(const std::string& argument) {
    const pid_t child = fork();
    if (child == 0) {
        burn(argument);
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child ? "ok" : "error";
}

// Moves bytes through read or write calls of at most 64 kB each.
std::string transfer(std::uint64_t bytes, bool write) {
    static std::vector<char> block(65536, 'x');
    const char* path = write ? "/dev/null" : "/dev/zero";
    const int fd = open(path, write ? O_WRONLY : O_RDONLY);
    if (fd < 0) {
        return "error";
    }
    while (bytes > 0) {
        const std::size_t n = bytes < block.size() ? bytes : block.size();
        const ssize_t done = write ? ::write(fd, block.data(), n) : ::read(fd, block.data(), n);
        if (done <= 0) {
            close(fd);
            return "error";
        }
        bytes -= static_cast<std::uint64_t>(done);
    }
    close(fd);
    return "ok";
}

std::vector<std::pair<void*, std::size_t>> regions;

// Maps MB mebibytes of private memory and writes every page, so it is resident and committed.
std::string touch(const std::string& argument) {
    const std::size_t size = number(argument) << 20;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        return "error";
    }
    const long page = sysconf(_SC_PAGESIZE);
    for (std::size_t at = 0; at < size; at += static_cast<std::size_t>(page)) {
        static_cast<volatile char*>(p)[at] = 1;
    }
    regions.emplace_back(p, size);
    return "ok";
}

// Unmaps everything touch mapped.
std::string release(const std::string&) {
    for (const auto& [p, size] : regions) {
        munmap(p, size);
    }
    regions.clear();
    return "ok";
}

// The words of a command's argument, read without allocating, so that the heap commands leave
// the heap as they say.
class Words {
  public:
    explicit Words(std::string_view text) : rest_(text) {}

    std::string_view next() {
        const std::size_t start = rest_.find_first_not_of(' ');
        rest_.remove_prefix(start == std::string_view::npos ? rest_.size() : start);
        const std::size_t end = std::min(rest_.find(' '), rest_.size());
        const std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }
    // A decimal number, or a hexadecimal one after "0x".
    std::uint64_t number() {
        std::string_view word = next();
        int base = 10;
        if (word.starts_with("0x")) {
            word.remove_prefix(2);
            base = 16;
        }
        std::uint64_t value = 0;
        std::from_chars(word.data(), word.data() + word.size(), value, base);
        return value;
    }
    // Everything not read yet, leading spaces skipped.
    std::string_view rest() {
        const std::size_t start = rest_.find_first_not_of(' ');
        return start == std::string_view::npos ? std::string_view() : rest_.substr(start);
    }

  private:
    std::string_view rest_;
};

// Short enough for the string's own storage, so answering allocates nothing.
std::string hex(void* p) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return text;
}

int protection(std::string_view name) {
    static const std::map<std::string_view, int> kProtections = {
        {"none", PROT_NONE},
        {"r", PROT_READ},
        {"rw", PROT_READ | PROT_WRITE},
        {"rx", PROT_READ | PROT_EXEC},
        {"rwx", PROT_READ | PROT_WRITE | PROT_EXEC},
    };
    const auto found = kProtections.find(name);
    return found == kProtections.end() ? -1 : found->second;
}

// "ADDRESS SIZE PROTECTION SEED [shared]": anonymous memory at exactly that address whose byte i
// is SEED + i (mod 256), then given the protection (none, r, rw, rx, rwx).
std::string mapAt(const std::string& argument) {
    Words words(argument);
    void* const at = reinterpret_cast<void*>(words.number());
    const std::size_t size = words.number();
    const int prot = protection(words.next());
    const std::uint64_t seed = words.number();
    const int sharing = words.next() == "shared" ? MAP_SHARED : MAP_PRIVATE;
    void* p = mmap(at, size, PROT_READ | PROT_WRITE, sharing | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                   -1, 0);
    if (p != at || prot < 0) {
        return "error";
    }
    for (std::size_t i = 0; i < size; ++i) {
        static_cast<std::uint8_t*>(p)[i] = static_cast<std::uint8_t>(seed + i);
    }
    return mprotect(p, size, prot) == 0 ? "ok" : "error";
}

// "ADDRESS PROTECTION private|shared PATH": the whole file at exactly that address.
std::string mapFile(const std::string& argument) {
    Words words(argument);
    void* const at = reinterpret_cast<void*>(words.number());
    const int prot = protection(words.next());
    const bool shared = words.next() == "shared";
    const std::string path(words.rest());
    const int fd = open(path.c_str(), shared && (prot & PROT_WRITE) != 0 ? O_RDWR : O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || prot < 0) {
        return "error";
    }
    void* p = mmap(at, static_cast<std::size_t>(st.st_size), prot,
                   (shared ? MAP_SHARED : MAP_PRIVATE) | MAP_FIXED_NOREPLACE, fd, 0);
    close(fd);
    return p == at ? "ok" : "error";
}

// "COUNT": that many one-page mappings side by side, their protections alternating so that none
// merges with its neighbour; answers the first one's address.
std::string mapMany(const std::string& argument) {
    const std::size_t count = Words(argument).number();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* p = static_cast<char*>(
        mmap(nullptr, count * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (p == MAP_FAILED) {
        return "error";
    }
    for (std::size_t i = 0; i < count; i += 2) {
        if (mprotect(p + i * page, page, PROT_READ) != 0) {
            return "error";
        }
    }
    return hex(p);
}

// "COUNT SIZE": that many blocks, kept.
std::string mallocMany(const std::string& argument) {
    Words words(argument);
    const std::uint64_t count = words.number();
    const std::size_t size = words.number();
    for (std::uint64_t i = 0; i < count; ++i) {
        if (malloc(size) == nullptr) {
            return "error";
        }
    }
    return "ok";
}

// "SIZE SEED": a block whose byte i is SEED + i (mod 256); answers its address.
std::string filledBlock(const std::string& argument) {
    Words words(argument);
    const std::size_t size = words.number();
    const std::uint64_t seed = words.number();
    auto* block = static_cast<std::uint8_t*>(malloc(size));
    if (block == nullptr) {
        return "error";
    }
    for (std::size_t i = 0; i < size; ++i) {
        block[i] = static_cast<std::uint8_t>(seed + i);
    }
    return hex(block);
}

// Spins on a thread of its own for ever, so that the process is busy while the tests look at it.
std::string spin(const std::string&) {
    std::thread([] {
        volatile std::uint64_t sink = 0;
        for (;;) {
            sink = sink + 1;
        }
    }).detach();
    return "ok";
}

// Runs work on a thread of its own that then waits for ever: the thread's allocations go to an
// arena of their own, and nothing touches that arena afterwards. Answers what work answered.
std::string onParkedThread(std::function<std::string()> work) {
    std::promise<std::string> answer;
    std::future<std::string> answered = answer.get_future();
    std::thread([answer = std::move(answer), work = std::move(work)]() mutable {
        answer.set_value(work());
        for (;;) {
            pause();
        }
    }).detach();
    return answered.get();
}

// "MODE": on a parked thread, eight blocks of 200 bytes one after the other, then the size field
// of the fifth block's chunk spoilt: zero (flags kept), misaligned (8 more), past (1 GiB, beyond
// the heap), loop (pointing back at the chunk before) or mmapped (that flag set). Answers the
// address of the spoilt chunk's header.
std::string corruptChunk(const std::string& argument) {
    const std::string mode(Words(argument).next());
    return onParkedThread([mode] {
        void* blocks[8];
        for (void*& block : blocks) {
            block = malloc(200);
        }
        auto* header = static_cast<char*>(blocks[4]) - 16;
        auto* field = reinterpret_cast<std::uint64_t*>(header + 8);
        const std::uint64_t flags = *field & 7;
        const std::uint64_t size = *field & ~std::uint64_t{7};
        if (mode == "zero") {
            *field = flags;
        } else if (mode == "misaligned") {
            *field = (size + 8) | flags;
        } else if (mode == "past") {
            *field = (std::uint64_t{1} << 30) | flags;
        } else if (mode == "loop") {
            *field = (0 - size) | flags;
        } else if (mode == "mmapped") {
            *field |= 2;
        } else {
            return std::string("error");
        }
        return hex(header);
    });
}

}  // namespace

int main() {
    const std::map<std::string, std::function<std::string(const std::string&)>> commands = {
        {"pid", [](const std::string&) { return std::to_string(getpid()); }},
        {"burn", burn},
        {"child", burnInChild},
        {"spin", spin},
        {"write", [](const std::string& a) { return transfer(number(a), true); }},
        {"read", [](const std::string& a) { return transfer(number(a), false); }},
        {"touch", touch},
        {"release", release},
        {"map", mapAt},
        {"mapfile", mapFile},
        {"many", mapMany},
        {"malloc", [](const std::string& a) { return hex(malloc(Words(a).number())); }},
        {"free",
         [](const std::string& a) {
             free(reinterpret_cast<void*>(Words(a).number()));
             return std::string("ok");
         }},
        {"mallocs", mallocMany},
        {"block", filledBlock},
        {"usable",
         [](const std::string& a) {
             return std::to_string(malloc_usable_size(reinterpret_cast<void*>(Words(a).number())));
         }},
        {"thread",
         [](const std::string& a) {
             const std::size_t size = Words(a).number();
             return onParkedThread([size] { return hex(malloc(size)); });
         }},
        {"corrupt", corruptChunk},
        {"exit", [](const std::string&) -> std::string { std::exit(0); }},
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        const auto command = commands.find(name);
        std::cout << (command == commands.end() ? "unknown" : command->second(argument))
                  << std::endl;
    }
    return 0;
}
