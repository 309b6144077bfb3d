// The program's entry: the command line is read before the toolkit starts, so that the help,
// the version, the record and the plot run where there is no display.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/main/CTarnelApp.h"
#include "record/CommandLine.h"
#include "record/PlotProgram.h"
#include "record/RecordProgram.h"
#include "res/Version.h"

wxIMPLEMENT_APP_NO_MAIN(tarnel::CTarnelApp);

namespace {

// The toolkit starts inside, after the application object has chosen the locale and the back
// end: GTK takes neither choice once it runs. viewLog: the log `tarnel view` opens, or empty.
int runWindow(int argc, char** argv, std::string viewLog) {
    wxApp::SetInstance(new tarnel::CTarnelApp(std::move(viewLog)));
    const int status = wxEntry(argc, argv);
    // Negative when the toolkit could not start; the application has said why.
    return status < 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = tarnel::record::parseCommandLine(args);
    if (const auto* error = std::get_if<tarnel::record::CommandLineError>(&parsed)) {
        std::fprintf(stderr, "tarnel: %s\n%.*s", error->message.c_str(),
                     static_cast<int>(tarnel::record::kUsage.size()),
                     tarnel::record::kUsage.data());
        return 2;
    }
    const auto& line = std::get<tarnel::record::CommandLine>(parsed);
    switch (line.command) {
        case tarnel::record::Command::Help:
            std::fwrite(tarnel::record::kHelp.data(), 1, tarnel::record::kHelp.size(), stdout);
            return 0;
        case tarnel::record::Command::Version:
            std::printf("%s\n", tarnel::kVersionLine);
            return 0;
        case tarnel::record::Command::Record:
            return tarnel::record::runRecordProgram(line);
        case tarnel::record::Command::Plot:
            return tarnel::record::runPlotProgram(line.plot);
        case tarnel::record::Command::View:
            return runWindow(argc, argv, line.viewLog);
        case tarnel::record::Command::Window:
            break;
    }
    return runWindow(argc, argv, {});
}
