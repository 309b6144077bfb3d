#include "engine/watchlog/WatchLogFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <ctime>

#include "engine/watch/WatchTexts.h"
#include "platform/ShownText.h"

namespace tarnel {

namespace {

// magnitude × scale rounded to the nearest integer, ties to even, computed exactly from the
// double's mantissa and exponent. With magnitude below 1e15 (under 2^50) the exponent is negative,
// and with scale at most 1000 the scaled mantissa stays below 2^63.
std::uint64_t roundedScaled(double magnitude, std::uint64_t scale) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = (biased == 0 ? mantissa : mantissa | std::uint64_t{1} << 52) * scale;
    const int shift = 1075 - (biased == 0 ? 1 : biased);
    if (shift > 63) {
        return 0;  // below one half
    }
    const std::uint64_t whole = m >> shift;
    const std::uint64_t rest = m & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return whole + (rest > half || (rest == half && (whole & 1) != 0) ? 1 : 0);
}

// A cursor into the line; the line's room is checked once, by kLogLineMax.
class LineText {
  public:
    explicit LineText(char* out) : begin_(out), p_(out) {}

    std::size_t size() const { return static_cast<std::size_t>(p_ - begin_); }

    void text(std::string_view s) {
        std::copy(s.begin(), s.end(), p_);
        p_ += s.size();
    }
    void ch(char c) { *p_++ = c; }
    void integer(std::int64_t v) { p_ = std::to_chars(p_, end(), v).ptr; }
    // "%02d" of a calendar field, which is never negative; written directly, six per line.
    void twoDigits(int v) {
        if (v >= 100) {
            integer(v);
            return;
        }
        ch(static_cast<char>('0' + v / 10));
        ch(static_cast<char>('0' + v % 10));
    }
    // "%0.<decimals>f" for 1 to 3 decimals, with "." whatever the locale, rounded as printf
    // rounds: the exact binary value to the nearest, ties to even.
    void fixed(double v, int decimals) {
        constexpr std::uint64_t kScales[] = {1, 10, 100, 1000};
        const double magnitude = std::fabs(v);
        if (!(magnitude < 1e15)) {  // also NaN and infinities
            p_ = std::to_chars(p_, end(), v, std::chars_format::fixed, decimals).ptr;
            return;
        }
        if (std::signbit(v)) {
            ch('-');
        }
        const std::uint64_t scale = kScales[decimals];
        const std::uint64_t n = roundedScaled(magnitude, scale);
        integer(static_cast<std::int64_t>(n / scale));
        ch('.');
        std::uint64_t fraction = n % scale;
        for (std::uint64_t unit = scale / 10; unit > 0; unit /= 10) {
            ch(static_cast<char>('0' + fraction / unit));
            fraction %= unit;
        }
    }
    void thousands(std::int64_t v) { p_ += formatThousands(v, p_); }

  private:
    char* end() const { return begin_ + kLogLineMax; }

    char* begin_;
    char* p_;
};

void dateTime(LineText& line, std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time beyond the calendar's range writes zeros rather than a made-up date.
    const bool known = localtime_r(&t, &local) != nullptr;
    line.integer(known ? local.tm_year + 1900LL : 0);
    line.ch('/');
    line.twoDigits(known ? local.tm_mon + 1 : 0);
    line.ch('/');
    line.twoDigits(known ? local.tm_mday : 0);
    line.ch(' ');
    line.twoDigits(known ? local.tm_hour : 0);
    line.ch(':');
    line.twoDigits(known ? local.tm_min : 0);
    line.ch(':');
    line.twoDigits(known ? local.tm_sec : 0);
}

}  // namespace

std::string logHead(std::string_view modulePath, LogColumns columns) {
    std::string head(kLogProcessLabel);
    head += shownText(modulePath);
    head += kLogLineEnd;
    head += kLogTitleLines;
    if (columns == LogColumns::Tree) {
        head.resize(head.size() - kLogLineEnd.size());
        head += '\t';
        head += kLogProcessCountTitle;
        head += kLogLineEnd;
    }
    return head;
}

std::size_t formatLogLine(const SampleRecord& r, std::int32_t row, char* out) {
    constexpr double kBytesPerMb = 1048576.0;
    LineText line(out);
    line.integer(row);
    line.ch('\t');
    dateTime(line, r.time);

    const std::int64_t cpuPercents[] = {std::int64_t{r.cpuKernel} + r.cpuUser, r.cpuKernel,
                                        r.cpuUser};
    for (std::int64_t v : cpuPercents) {
        line.ch('\t');
        line.integer(v);
    }
    const double cpuSeconds[] = {r.cpuKernelSeconds + r.cpuUserSeconds, r.cpuKernelSeconds,
                                 r.cpuUserSeconds};
    for (double v : cpuSeconds) {
        line.ch('\t');
        line.fixed(v, 3);
    }
    const std::int64_t bytes[] = {
        r.memUsage,
        r.memPeak,
        r.memDeltaUsage,
        r.memDeltaPeak,
        r.pageFileUsage,
        r.pageFilePeak,
        r.pageFileDeltaUsage,
        r.pageFileDeltaPeak,
        r.ioRead,
        r.ioWrite,
        r.ioOther,
        r.ioDeltaRead,
        r.ioDeltaWrite,
        r.ioDeltaOther,
    };
    for (std::int64_t v : bytes) {
        line.ch('\t');
        line.thousands(v);
    }
    line.ch('\t');
    line.integer(truncateTo<std::int32_t>(r.perfCpu));
    line.ch('\t');
    line.integer(truncateTo<std::int32_t>(r.perfCpuKernel));
    line.ch('\t');
    line.fixed(r.perfDiskRead / kBytesPerMb, 3);
    line.ch('\t');
    line.fixed(r.perfDiskWrite / kBytesPerMb, 3);
    line.ch('\t');
    line.fixed(r.perfDiskActive, 1);
    line.ch('\t');
    line.integer(truncateTo<std::int32_t>(r.perfPhysMem));
    line.ch('\t');
    line.integer(truncateTo<std::int32_t>(r.perfPageFile));
    line.ch('\t');
    line.fixed(r.perfPagesIn, 3);
    line.ch('\t');
    line.fixed(r.perfPagesOut, 3);
    if (r.processCount > 0) {
        line.ch('\t');
        line.integer(r.processCount);
    }
    line.text(kLogLineEnd);
    return line.size();
}

}  // namespace tarnel
