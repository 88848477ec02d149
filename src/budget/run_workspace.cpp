/*
 * Runs a scenario and reads its field sensitivities. Run checks the scenario number, then hands
 * RunSimulation the two simulation objects, the malt table, the grid, that scenario's result slot
 * and the run counter. SetResult fills a result's grid column from the current targets before
 * storing it. FieldSensitivities reads the main simulation's samples only while they still belong
 * to the asked result.
 */
#include "budget/run_workspace.h"

#include "budget/risk_analytics.h"

#include <stdexcept>

namespace acremark {

RunWorkspace::RunWorkspace(TProgressDisplay* progress)
    : Simulation(kScenarioCount, progress), Simulation2(1, progress) {}

void RunWorkspace::SetProgress(TProgressDisplay* progress) {
    Simulation.StatusBar = Simulation2.StatusBar = progress;
}

void RunWorkspace::SetResult(int s, ScenarioResult result) {
    if (s < 1 || s > kScenarioCount) throw std::out_of_range("scenario number outside 1..8");
    // While a target cell holds no number, the result is stored with its grid column as it came.
    if (auto targets = grid_.ReadTargets()) TComparisonGrid::FillColumn(result, *targets);
    results_[size_t(s)] = std::move(result);
}

RunOutcome RunWorkspace::Run(const RunRequest& req, const RunReference& ref) {
    if (req.scenario < 1 || req.scenario > kScenarioCount)
        throw std::out_of_range("scenario number outside 1..8");
    RunContext ctx{Simulation, Simulation2, cdsMalt, grid_, results_[size_t(req.scenario)],
                   Panels,     &RunCount};
    return RunSimulation(req, ref, ctx);
}

std::vector<FieldSensitivity> FieldSensitivities(const RunWorkspace& runs, int scenario) {
    const ScenarioResult& r = runs.Result(scenario);
    const TRiskSimulation& sim = runs.Simulation;
    // The samples must be this result's own: not those of a later run (refused, or one whose
    // result was since put back by an undo) nor of another scenario.
    if (!r.ran || !r.outputs) return {};
    if (sim.ScenarioNo != scenario || r.samplesDrawn != sim.SetupCount) return r.sensitivities;
    const int n = int(r.fields.size()), N = r.outputs->Iterations();
    // The engine must hold 2n samples (yields, then prices) of N iterations; any other shape gives
    // no figures.
    if (sim.Count != 2 * n || sim.N != N) return {};
    const double* gm = r.outputs->Row(5);
    std::vector<FieldSensitivity> out;
    // Sample rows start at index 1 and output rows at 0, hence the +1; output row 5 is gross
    // margin.
    for (int f = 1; f <= n; ++f)
        out.push_back({r.fields[size_t(f - 1)].fieldId, Correlation(sim.X[f] + 1, gm, size_t(N)),
                       Correlation(sim.X[n + f] + 1, gm, size_t(N))});
    return out;
}

} // namespace acremark
