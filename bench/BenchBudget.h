// Budgets checked after every benchmark of a binary has run: each gives one line
// "<name>: <figure> <unit> (budget <budget>) ok|over", and the binary fails when any is over.
// A budget may name the floor measured beside it, the same figure for the least the work could
// cost: the line then shows it, so that a budget set below what is possible here reads as such.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace tarnel::bench {

class Results {
  public:
    // Mean real time of one iteration of a benchmark run in this binary, named by its function
    // or with its arguments ("BM_X/1"); NaN when it did not run.
    double nsPerIteration(const std::string& benchmark) const;
    // A user counter of that benchmark as reported; NaN when absent.
    double counter(const std::string& benchmark, const std::string& name) const;

    void record(const std::string& benchmark, double ns, std::map<std::string, double> counters);

  private:
    struct Run {
        double ns = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Run> runs_;
};

struct Budget {
    std::string name;
    std::string unit;
    double limit = 0;  // the figure may be at most this
    std::function<double(const Results&)> figure;
    std::function<double(const Results&)> floor = {};
};

bool registerBudget(Budget budget);

}  // namespace tarnel::bench
