// The toolkit for benchmarks that show windows, started as the program starts it.
#pragma once

namespace tarnel::bench {

// Starts the toolkit once, with the program's back end, locale and style; aborts when it cannot.
void startToolkit();

}  // namespace tarnel::bench
