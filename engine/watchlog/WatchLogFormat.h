// The texts of the watch log: the process line, the title lines and one line per record, each
// ending in "\r\n" and written with "." as the decimal point whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/watch/SampleRecord.h"

namespace tarnel {

// Line 1 is the label, the module's full path and the line end.
inline constexpr std::string_view kLogProcessLabel = "Process\t";
inline constexpr std::string_view kLogLineEnd = "\r\n";

// Lines 2 and 3: the empty line and the 31 column titles.
inline constexpr std::string_view kLogTitleLines =
    "\r\nNo.\tDate/Time\tCPU[%]\tCPU@Kernel[%]\tCPU@User[%]\tCPU[S]\tCPU@Kernel[S]\tCPU@User[S]"
    "\tMemory Usage\tMemory Peak\tMemory Delta Usage\tMemory Delta Peak"
    "\tPageFile Usage\tPageFile Peak\tPageFile Delta Usage\tPageFile Delta Peak"
    "\tIO Read\tIO Write\tIO Other\tIO Delta Read\tIO Delta Write\tIO Delta Other"
    "\tPerf.CPU[%]\tPerf.CPU@Kernel[%]\tPerf.Disk Read [MB/s]\tPerf.Disk Wrire [MB/s]"
    "\tPerf.Disk Active [%]\tPerf.Physical Memory [MB]\tPerf.Page File [MB]"
    "\tPerf.PagesInput\tPerf.PagesOutput\r\n";

// The log of a tree of processes has one column more, last: the number of its processes.
enum class LogColumns { OneProcess, Tree };
inline constexpr std::string_view kLogProcessCountTitle = "Processes";

// The columns of the log a record belongs in.
inline LogColumns logColumnsOf(const SampleRecord& record) {
    return record.processCount > 0 ? LogColumns::Tree : LogColumns::OneProcess;
}

// Lines 1 to 3: the process line with the module's path as shown, the empty line and the titles.
std::string logHead(std::string_view modulePath, LogColumns columns = LogColumns::OneProcess);

// Room enough for the longest data line, line end included: the fixed-point cells of the
// largest doubles take about 315 characters each.
inline constexpr std::size_t kLogLineMax = 4096;

// Writes the data line of one record, numbered row, into out (kLogLineMax bytes) and returns its
// length. The time is converted to the local calendar time of the process's time zone. A record
// of a tree (a processCount above 0) ends with the count.
std::size_t formatLogLine(const SampleRecord& record, std::int32_t row, char* out);

}  // namespace tarnel
