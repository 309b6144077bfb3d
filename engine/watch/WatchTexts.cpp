/*
 * Turns a record and timings into the short texts the owner shows, without allocating.
 * formatThousands writes comma-grouped integers into a caller's buffer, and the ShortText wrappers
 * reuse it. elapsedSeconds and elapsedText turn monotonic milliseconds into "h:mm:ss".
 * processValueTexts pairs each process field with its text in WatchField order.
 */
#include "engine/watch/WatchTexts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tarnel {

ShortText printShort(const char* format, ...) {
    ShortText t;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(t.chars.data(), t.chars.size(), format, args);
    va_end(args);
    if (n > 0) {
        t.length = static_cast<std::size_t>(n) < t.chars.size() ? static_cast<std::size_t>(n)
                                                                : t.chars.size() - 1;
    }
    return t;
}

// Built from the right a group of three at a time: the log formats fourteen of these per line.
std::size_t formatThousands(std::int64_t v, char* out) {
    char text[32];
    char* p = text + sizeof text;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic keeps the most negative value exact: its magnitude, 2^63,
    // fits in uint64 where the signed negation would overflow.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    while (u >= 1000) {
        const auto group = static_cast<unsigned>(u % 1000);
        u /= 1000;
        // Each pass writes a comma and three zero-padded digits, working leftward. For example,
        // 1234567 writes ",567", then ",234", and the final loop adds "1", giving "1,234,567".
        p -= 4;
        p[0] = ',';
        p[1] = static_cast<char>('0' + group / 100);
        p[2] = static_cast<char>('0' + group / 10 % 10);
        p[3] = static_cast<char>('0' + group % 10);
    }
    // A do-while so that zero still writes one digit "0".
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative) {
        *--p = '-';
    }
    const auto length = static_cast<std::size_t>(text + sizeof text - p);
    // The out buffer needs length+1 bytes. The longest text, a signed 19-digit value with six
    // commas, is 26 characters, so 32 suffices.
    std::memcpy(out, p, length);
    out[length] = '\0';
    return length;
}

std::string formatThousands(std::int64_t v) {
    char text[32];
    return std::string(text, formatThousands(v, text));
}

namespace {

// Writes straight into the ShortText's 40 chars, which hold any grouped int64, so no printf is
// needed.
ShortText thousands(std::int64_t v) {
    ShortText t;
    t.length = formatThousands(v, t.chars.data());
    return t;
}

ShortText seconds(double v) {
    return printShort("%0.3f", v);
}

}  // namespace

ShortText pidText(std::int32_t pid) {
    return printShort("%d", pid);
}

std::int32_t elapsedSeconds(std::uint64_t nowMs, std::uint64_t startMs) {
    // The difference is cut to 32 bits and read as signed before dividing, so 61500 ms gives 61.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs - startMs)) / 1000;
}

ShortText elapsedText(std::int32_t seconds) {
    // For example, 3725 seconds splits into 1 hour, 2 minutes and 5 seconds: "1:02:05".
    return printShort("%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

// CpuTotal sums the two clamped percents, so it ranges 0..200.
std::array<FieldText, 20> processValueTexts(const SampleRecord& r) {
    return {{
        {WatchField::CpuTotal, printShort("%d", r.cpuKernel + r.cpuUser)},
        {WatchField::CpuKernel, printShort("%d", r.cpuKernel)},
        {WatchField::CpuUser, printShort("%d", r.cpuUser)},
        {WatchField::CpuTotalSeconds, seconds(r.cpuKernelSeconds + r.cpuUserSeconds)},
        {WatchField::CpuKernelSeconds, seconds(r.cpuKernelSeconds)},
        {WatchField::CpuUserSeconds, seconds(r.cpuUserSeconds)},
        {WatchField::MemUsage, thousands(r.memUsage)},
        {WatchField::MemPeak, thousands(r.memPeak)},
        {WatchField::MemDeltaUsage, thousands(r.memDeltaUsage)},
        {WatchField::MemDeltaPeak, thousands(r.memDeltaPeak)},
        {WatchField::PageFileUsage, thousands(r.pageFileUsage)},
        {WatchField::PageFilePeak, thousands(r.pageFilePeak)},
        {WatchField::PageFileDeltaUsage, thousands(r.pageFileDeltaUsage)},
        {WatchField::PageFileDeltaPeak, thousands(r.pageFileDeltaPeak)},
        {WatchField::IoRead, thousands(r.ioRead)},
        {WatchField::IoWrite, thousands(r.ioWrite)},
        {WatchField::IoOther, thousands(r.ioOther)},
        {WatchField::IoDeltaRead, thousands(r.ioDeltaRead)},
        {WatchField::IoDeltaWrite, thousands(r.ioDeltaWrite)},
        {WatchField::IoDeltaOther, thousands(r.ioDeltaOther)},
    }};
}

}  // namespace tarnel
