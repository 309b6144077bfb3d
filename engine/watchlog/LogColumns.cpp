/*
 * Turns a log column's title into a description by looking it up in a fixed table of every title
 * this program has written. For any other title it falls back on the unit bracket at the title's
 * end. logUnitName gives the name an axis shows for a unit. logDecimalScale gives the factor
 * between a written cell and the integer the parser keeps, matching the decimals that fixedCell
 * reads.
 */
#include "engine/watchlog/LogColumns.h"

#include <array>

namespace tarnel {

namespace {

// One row of the table. decimals is the count of fraction digits kept, so 3 means cells are held
// in thousandths. graphQuantity is set only on the columns that are a main graph quantity's main
// line.
struct KnownColumn {
    std::string_view title;
    std::string_view quantity;
    LogUnit unit;
    LogCellKind kind;
    int decimals;
    std::optional<GraphQuantity> graphQuantity;
};

using Q = GraphQuantity;
using U = LogUnit;
using K = LogCellKind;

// Every title this program's writers have put in a log.
constexpr std::array kKnown = {
    KnownColumn{"No.", "No.", U::RowNumber, K::Integer, 0, std::nullopt},
    KnownColumn{"Date/Time", "Date/Time", U::DateTime, K::DateTime, 0, std::nullopt},
    KnownColumn{"CPU[%]", "CPU", U::Percent, K::Integer, 0, Q::Cpu},
    KnownColumn{"CPU@Kernel[%]", "CPU@Kernel", U::Percent, K::Integer, 0, std::nullopt},
    KnownColumn{"CPU@User[%]", "CPU@User", U::Percent, K::Integer, 0, std::nullopt},
    KnownColumn{"CPU[S]", "CPU", U::Seconds, K::Fixed, 3, std::nullopt},
    KnownColumn{"CPU@Kernel[S]", "CPU@Kernel", U::Seconds, K::Fixed, 3, std::nullopt},
    KnownColumn{"CPU@User[S]", "CPU@User", U::Seconds, K::Fixed, 3, std::nullopt},
    KnownColumn{"Memory Usage", "Memory Usage", U::Bytes, K::Grouped, 0, Q::Memory},
    KnownColumn{"Memory Peak", "Memory Peak", U::Bytes, K::Grouped, 0, std::nullopt},
    KnownColumn{"Memory Delta Usage", "Memory Delta Usage", U::Bytes, K::Grouped, 0, std::nullopt},
    KnownColumn{"Memory Delta Peak", "Memory Delta Peak", U::Bytes, K::Grouped, 0, std::nullopt},
    KnownColumn{"PageFile Usage", "PageFile Usage", U::Bytes, K::Grouped, 0, Q::PageFile},
    KnownColumn{"PageFile Peak", "PageFile Peak", U::Bytes, K::Grouped, 0, std::nullopt},
    KnownColumn{"PageFile Delta Usage", "PageFile Delta Usage", U::Bytes, K::Grouped, 0,
                std::nullopt},
    KnownColumn{"PageFile Delta Peak", "PageFile Delta Peak", U::Bytes, K::Grouped, 0,
                std::nullopt},
    KnownColumn{"IO Read", "IO Read", U::Bytes, K::Grouped, 0, Q::IoRead},
    KnownColumn{"IO Write", "IO Write", U::Bytes, K::Grouped, 0, Q::IoWrite},
    KnownColumn{"IO Other", "IO Other", U::Bytes, K::Grouped, 0, Q::IoOther},
    KnownColumn{"IO Delta Read", "IO Delta Read", U::Bytes, K::Grouped, 0, std::nullopt},
    KnownColumn{"IO Delta Write", "IO Delta Write", U::Bytes, K::Grouped, 0, std::nullopt},
    KnownColumn{"IO Delta Other", "IO Delta Other", U::Bytes, K::Grouped, 0, std::nullopt},
    KnownColumn{"Perf.CPU[%]", "Perf.CPU", U::Percent, K::Integer, 0, Q::PerfCpu},
    KnownColumn{"Perf.CPU@Kernel[%]", "Perf.CPU@Kernel", U::Percent, K::Integer, 0, std::nullopt},
    // The main graph shows the disk rates in bytes per second, the log in MB per second.
    KnownColumn{"Perf.Disk Read [MB/s]", "Perf.Disk Read", U::MegabytesPerSecond, K::Fixed, 3,
                std::nullopt},
    KnownColumn{"Perf.Disk Wrire [MB/s]", "Perf.Disk Wrire", U::MegabytesPerSecond, K::Fixed, 3,
                std::nullopt},
    KnownColumn{"Perf.Disk Active [%]", "Perf.Disk Active", U::Percent, K::Fixed, 1,
                Q::PerfDiskActive},
    KnownColumn{"Perf.Physical Memory [MB]", "Perf.Physical Memory", U::Megabytes, K::Integer, 0,
                Q::PerfPhysMem},
    KnownColumn{"Perf.Page File [MB]", "Perf.Page File", U::Megabytes, K::Integer, 0,
                Q::PerfPageFile},
    KnownColumn{"Perf.PagesInput", "Perf.PagesInput", U::PagesPerSecond, K::Fixed, 3,
                Q::PerfPagesIn},
    KnownColumn{"Perf.PagesOutput", "Perf.PagesOutput", U::PagesPerSecond, K::Fixed, 3,
                Q::PerfPagesOut},
    KnownColumn{"Processes", "Processes", U::Count, K::Integer, 0, std::nullopt},
};

// Drops trailing spaces only, so "Disk Time [S]" without its bracket gives "Disk Time"; tabs and
// leading spaces stay.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

LogColumn describeLogColumn(std::string_view title) {
    // An exact, case-sensitive match. No two titles in the table are equal, so at most one entry
    // fits. The returned title is the one passed in; every other field comes from the table.
    for (const KnownColumn& k : kKnown) {
        if (k.title == title) {
            return {std::string(title), std::string(k.quantity), k.unit, k.kind,
                    k.decimals,         k.graphQuantity};
        }
    }
    // A title of another version: the unit from its bracket, cells read as decimals.
    struct Suffix {
        std::string_view text;
        LogUnit unit;
    };
    // Only these four brackets are known. A title ending in "[MB/s]" does not also end in "[MB]",
    // so the order of the entries does not change the outcome.
    constexpr Suffix kSuffixes[] = {{"[%]", U::Percent},
                                    {"[S]", U::Seconds},
                                    {"[MB/s]", U::MegabytesPerSecond},
                                    {"[MB]", U::Megabytes}};
    for (const Suffix& s : kSuffixes) {
        // Example: "Disk Time [S]" ends with "[S]", so its quantity is "Disk Time" once the space
        // before the bracket is trimmed. Its unit is Seconds and it is read as Fixed with 3
        // decimals, so a cell of 1.5 is kept as 1500.
        if (title.ends_with(s.text)) {
            return {std::string(title),
                    std::string(trimmed(title.substr(0, title.size() - s.text.size()))),
                    s.unit,
                    K::Fixed,
                    3,
                    std::nullopt};
        }
    }
    // No known bracket: the whole title is the quantity and a plain count, still read with three
    // decimals. An empty title, which a trailing tab in the title line gives, also ends here.
    return {std::string(title), std::string(title), U::Count, K::Fixed, 3, std::nullopt};
}

std::string_view logUnitName(LogUnit unit) {
    // Units without an axis name break out of the switch and return an empty view, as does any
    // value outside the listed enumerators.
    switch (unit) {
        case U::Percent:
            return "%";
        case U::Seconds:
            return "s";
        case U::Bytes:
            return "bytes";
        case U::MegabytesPerSecond:
            return "MB/s";
        case U::Megabytes:
            return "MB";
        case U::PagesPerSecond:
            return "pages/s";
        case U::RowNumber:
        case U::DateTime:
        case U::Count:
            break;
    }
    return {};
}

std::int64_t logDecimalScale(int decimals) {
    // Multiplies by ten once per decimal: 0 gives 1 and 3 gives 1000. A negative count runs no
    // steps and also gives 1.
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    return scale;
}

}  // namespace tarnel
