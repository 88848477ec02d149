// The largest run the window offers: 32 insured fields, two of them malt barley, 10000
// iterations, in-process (budget: 25 ms on the development machine). Crops, practices and
// insurance come from the carried tables for township 1, range 1, meridian 4 (risk area 4).
// The second argument is 1 for the usual run, whose loops are shared with a helper thread, and
// 0 for the same run on one thread.
#include "largest_farm.h"

#include "budget/run_reference.h"
#include "budget/run_workspace.h"
#include "data/reference_tables.h"
#include "sim/parallel.h"
#include "sim/progress_display.h"
#include "sim/risk_simulation.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace acremark;

const std::string kRefData = std::string(ACREMARK_BINARY_DIR) + "/refdata";

// Counts the repaints a run asks of the status bar.
class CountingDisplay : public TProgressDisplay {
public:
    int Percent() const override { return percent; }
    void SetPercent(int p) override { percent = p; }
    void SetPanelText(int, const std::string&) override {}
    void Repaint() override { ++repaints; }
    int percent = 0, repaints = 0;
};

// Minor page faults of this process so far: fresh memory the system hands out.
long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Threads that keep every core busy while they live, as a browser and a spreadsheet would.
class BusyCores {
public:
    BusyCores() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

void LargestRun(benchmark::State& state, bool busy) {
    const TReferenceTables ref = TReferenceTables::LoadFromFolder(kRefData);
    const RunReference lookups = MakeRunReference(ref);
    CountingDisplay display;
    RunWorkspace runs(&display);
    std::vector<FieldRecord> fields = LargestFarm(ref);
    RunRequest req;
    req.fields = &fields;
    for (int f = 1; f <= 32; ++f)
        req.headers.push_back("Field # " + std::to_string(f));
    req.riskAreaIndex = 3;
    req.iterations = int(state.range(0));
    req.seed = 2023;
    const bool before = SplitEnabled();
    SetSplitEnabled(state.range(1) != 0);
    std::optional<BusyCores> load;
    if (busy) load.emplace();
    bool first = true;
    for (auto _ : state) {
        display.repaints = 0;
        const long faults = MinorFaults();
        RunOutcome o = runs.Run(req, lookups);
        // The first run's faults are those of a fresh process; later runs reuse the memory.
        if (first) state.counters["first_run_faults"] = double(MinorFaults() - faults);
        first = false;
        state.counters["repaints"] = display.repaints;
        if (o.refused) state.SkipWithError(o.message.c_str());
        benchmark::DoNotOptimize(runs.Result(1).gmMean);
    }
    SetSplitEnabled(before);
}

void BM_LargestRun(benchmark::State& state) {
    LargestRun(state, false);
}
BENCHMARK(BM_LargestRun)
    ->ArgNames({"iterations", "shared"})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The same run while one busy-looping thread per core competes with it: wall time is what the
// user waits, so it is measured in real time; a shared run must not lose to a one-thread run.
void BM_LargestRunBusyMachine(benchmark::State& state) {
    LargestRun(state, true);
}
BENCHMARK(BM_LargestRunBusyMachine)
    ->ArgNames({"iterations", "shared"})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
