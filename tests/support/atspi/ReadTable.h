// What a screen reader reads of this process's windows, through the accessibility bus.
#pragma once

#include <string>
#include <vector>

namespace tarnel::test {

// Runs a reader script (python, with pyatspi) on this process, given this process's id and then
// args, and gives what it printed; a script that fails or hangs fails the test. The event loop
// keeps running meanwhile, since it is this process's windows that answer the reader.
std::string runReaderOnThisProcess(const std::string& script,
                                   const std::vector<std::string>& args = {});

// Runs the table reader on this process and gives what it printed of its `index`-th table (in the
// order of the windows' tree, from 0): the headings, then each row, cells separated by tabs. The
// event loop keeps running meanwhile, since it is this process's windows that answer the reader.
std::string readTableOfThisProcess(int index = 0);

}  // namespace tarnel::test
