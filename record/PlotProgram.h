// `tarnel plot`: a watch log drawn into a PNG or SVG image without a display.
#pragma once

#include "record/CommandLine.h"

namespace tarnel::record {

// 0 when the image was written; 1 with the reason on standard error when the log cannot be
// read or holds no sample, a quantity is not in it, the time shown is empty or the image cannot
// be written. Notes on the log (a last row cut short) go to standard error too.
int runPlotProgram(const PlotOptions& options);

}  // namespace tarnel::record
