// A process for tests to watch: it does what each line on its standard input says and answers
// with one line on its standard output. New commands go into the table in main.
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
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

}  // namespace

int main() {
    const std::map<std::string, std::function<std::string(const std::string&)>> commands = {
        {"pid", [](const std::string&) { return std::to_string(getpid()); }},
        {"burn", burn},
        {"write", [](const std::string& a) { return transfer(number(a), true); }},
        {"read", [](const std::string& a) { return transfer(number(a), false); }},
        {"touch", touch},
        {"release", release},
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
