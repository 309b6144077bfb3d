// `tarnel record` on this machine: the checks before sampling, the log put in place, the record
// run until it ends, and the exit status.
#pragma once

#include "record/CommandLine.h"

namespace tarnel::record {

// 0 when the record ran and ended as asked (a stop signal included); 1 when it could not start
// or an output failed, with the reason on standard error. With a command: the command's status,
// 126 or 127 when it could not start, 125 when the record failed.
int runRecordProgram(const CommandLine& line);

}  // namespace tarnel::record
