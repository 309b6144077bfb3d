/*
 * Runs the binary's benchmarks with a console reporter that also records each run's time and
 * counters into Results, then checks every registered budget against those results. Each budget
 * prints one line. The process exits with 1 when any budget is over, and with 2 on unknown
 * arguments.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "bench/BenchBudget.h"

namespace tarnel::bench {
namespace {

// Built on first use, so budgets registered from other files' namespace-scope initializers find it
// constructed, whatever the order of static initialization.
std::vector<Budget>& budgets() {
    static std::vector<Budget> all;
    return all;
}

// Keeps what the console shows and remembers each run for the budgets.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal: bench/run reads the budget lines from a file.
    explicit CollectingReporter(Results& results)
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular),
          results_(results) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as means and standard deviations are not recorded, and neither are
            // runs that failed.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            std::map<std::string, double> counters;
            for (const auto& [name, c] : run.counters) {
                counters[name] = c.value;
            }
            // Converts from the run's unit to nanoseconds: 2.5 in milliseconds gives 2.5 × 1e9 /
            // 1e3 = 2,500,000.
            const double ns = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            // Under its function's name, and with its arguments ("BM_X/1") when it has some.
            if (!run.run_name.args.empty()) {
                results_.record(run.run_name.function_name + "/" + run.run_name.args, ns, counters);
            }
            // With several arguments, the bare name keeps whichever run was reported last;
            // counters is copied above and moved only here.
            results_.record(run.run_name.function_name, ns, std::move(counters));
        }
    }

  private:
    Results& results_;
};

}  // namespace

double Results::nsPerIteration(const std::string& benchmark) const {
    auto it = runs_.find(benchmark);
    return it == runs_.end() ? std::numeric_limits<double>::quiet_NaN() : it->second.ns;
}

double Results::counter(const std::string& benchmark, const std::string& name) const {
    auto it = runs_.find(benchmark);
    if (it == runs_.end()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    auto c = it->second.counters.find(name);
    return c == it->second.counters.end() ? std::numeric_limits<double>::quiet_NaN() : c->second;
}

void Results::record(const std::string& benchmark, double ns,
                     std::map<std::string, double> counters) {
    // A later run of the same name replaces the earlier one.
    runs_[benchmark] = Run{ns, std::move(counters)};
}

bool registerBudget(Budget budget) {
    budgets().push_back(std::move(budget));
    return true;
}

}  // namespace tarnel::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    tarnel::bench::Results results;
    tarnel::bench::CollectingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool over = false;
    for (const auto& b : tarnel::bench::budgets()) {
        const double figure = b.figure(results);
        // A figure that could not be measured counts as over: a budget is never passed unseen.
        const bool ok = !std::isnan(figure) && figure <= b.limit;
        over = over || !ok;
        std::printf("%s: %.4g %s (budget %.4g", b.name.c_str(), figure, b.unit.c_str(), b.limit);
        if (b.floor) {
            // The floor is only printed; it takes no part in ok or over.
            std::printf("; floor here %.4g", b.floor(results));
        }
        std::printf(") %s\n", ok ? "ok" : "over");
    }
    return over ? 1 : 0;
}
