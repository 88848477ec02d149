// Results that follow the edits: the shown scenario is run again whenever what it was last run
// from has changed and every edit has been stored, quietly, with the same seed and iteration
// count, on an engine of its own so that the window can run it beside the user's typing; one
// level of undo takes the last such change back with its results.
#include "editor/main_session.h"

#include "budget/run_reference.h"

#include <limits>

namespace acremark {

void TMainSession::SetLiveUpdate(bool on) {
    live_ = on;
    settings_.SetLiveUpdate(on);
    if (on && !CommonSeed()) SetCommonSeed(SeedFromClock());
    if (!on) {
        // Without the option the grid is as the runs left it: no greyed scenario, no changes.
        DropLiveJobs();
        liveUndo_.reset();
        for (int sc = 1; sc <= kScenarioCount; ++sc) {
            Runs.Grid().SetNotCurrent(sc, std::nullopt);
            Runs.Grid().SetBeforeLive(sc, std::nullopt);
        }
    }
}

FieldRecord TMainSession::RunInputOf(FieldRecord r) {
    for (int f : kFieldResults)
        r.Clear(f);
    r.Clear(fDescription);
    return r;
}

TMainSession::LiveInput TMainSession::CurrentLiveInput() const {
    LiveInput in;
    in.riskAreaIndex = RiskAreaIndex();
    const int n = Crops.RunFieldCount();
    in.fields.reserve(size_t(n));
    for (int k = 1; k <= n; ++k)
        in.fields.push_back(RunInputOf(Crops.Crop(k).Record()));
    return in;
}

void TMainSession::RememberRunInput(int s) {
    liveInput_[size_t(s)] = CurrentLiveInput();
    liveColumns_[size_t(s)] = Crops.Records();
}

std::optional<TMainSession::LiveInput> TMainSession::ChangedLiveInput() const {
    if (!live_ || !dataModule_ || Closed || Crops.ScenarioNo == 0) return std::nullopt;
    const int s = CurrentScenario();
    if (!Runs.Result(s).ran || Crops.EditPending()) return std::nullopt;
    LiveInput in = CurrentLiveInput();
    const auto& last = liveInput_[size_t(s)];
    if (last && *last == in) return std::nullopt;
    return in;
}

bool TMainSession::LiveRunPending() const {
    return ChangedLiveInput().has_value();
}

std::unique_ptr<TMainSession::LiveJob> TMainSession::TakeLiveJob() {
    std::optional<LiveInput> input = ChangedLiveInput();
    if (!input) return nullptr;
    const int s = CurrentScenario();
    if (!liveInput_[size_t(s)]) {
        // Results this session did not run from the columns (none are known to differ): they
        // are the starting point.
        RememberRunInput(s);
        return nullptr;
    }
    auto job = std::make_unique<LiveJob>();
    job->scenario = s;
    job->generation = liveGeneration_;
    job->input = std::move(*input);
    job->columns = Crops.Records();
    ShownRunFields(job->fields, job->headers);
    job->iterations = Runs.Result(s).iterations;
    job->seed = RunSeed ? RunSeed : CommonSeed();
    for (int row = 10; row <= 12; ++row)
        job->targets[size_t(row - 10)] = Runs.Grid().Label(row);
    job->undo = {s, *liveInput_[size_t(s)], liveColumns_[size_t(s)], Runs.Result(s),
                 Runs.Grid().NotCurrent(s)};
    // This input is what the scenario now stands for: it is not taken again until it changes.
    liveInput_[size_t(s)] = job->input;
    ++LiveRunCount;
    if (!liveRuns_) {
        liveRuns_ = std::make_unique<RunWorkspace>(nullptr);
        liveRuns_->Panels = &liveStatus_;
    }
    return job;
}

void TMainSession::ExecuteLiveJob(LiveJob& job) {
    RunWorkspace& runs = *liveRuns_;
    try {
        for (int row = 10; row <= 12; ++row)
            runs.Grid().SetTargetText(row, job.targets[size_t(row - 10)]);
        RunRequest req;
        req.scenario = job.scenario;
        req.fields = &job.fields;
        req.headers = job.headers;
        req.riskAreaIndex = job.input.riskAreaIndex;
        req.iterations = job.iterations;
        req.seed = job.seed;
        job.outcome = runs.Run(req, MakeRunReference(dmRisk.Ref()));
        if (!job.outcome.refused) {
            job.result = runs.Result(job.scenario);
            // The samples stay behind on this engine: what the ranking window reads of them is
            // taken now, and the result never claims the main engine's samples.
            job.result.sensitivities = FieldSensitivities(runs, job.scenario);
            job.result.samplesDrawn = std::numeric_limits<std::uint64_t>::max();
        }
    } catch (const std::exception& e) {
        job.outcome.refused = true;
        job.outcome.caption = "Error";
        job.outcome.message = e.what();
    }
}

bool TMainSession::FinishLiveJob(std::unique_ptr<LiveJob> job) {
    if (!job) return false;
    const int s = job->scenario;
    if (job->generation != liveGeneration_ || !Runs.Result(s).ran) {
        // Dropped (an explicit Run, an Open, a Clear, an undo or the option switched off came
        // first): unless something else has taken its place, the scenario stands again for
        // what its results were run from.
        auto& last = liveInput_[size_t(s)];
        if (last && *last == job->input) last = job->undo.input;
        return false;
    }
    TComparisonGrid& grid = Runs.Grid();
    if (job->outcome.refused) {
        // The figures stay those of the last run that succeeded; the column says why they are
        // not current.
        grid.SetNotCurrent(s, job->outcome.message);
        liveColumns_[size_t(s)] = job->columns;
    } else {
        if (!grid.HasBeforeLive(s)) grid.SetBeforeLive(s, job->undo.result);
        Runs.SetResult(s, std::move(job->result));
        grid.SetNotCurrent(s, std::nullopt);
        ++Runs.RunCount;
        StatusBar1.SetPanelText(0, std::to_string(Runs.RunCount));
        std::string time = liveStatus_.Panels[2];
        if (CommonSeed()) time += ", " + CommonSeedNote();
        StatusBar1.SetPanelText(2, time);
        // The fields' results go to the columns' records when the columns still hold what was
        // run (the user may have gone on meanwhile; the next run brings theirs), and to the
        // columns as they stood, which an undo puts back.
        // A scenario switched away from meanwhile keeps its records in the store: they get
        // theirs there, field by field where the field is still what was run.
        const bool shown = CurrentScenario() == s;
        const bool same = shown && CurrentLiveInput() == job->input;
        for (size_t k = 0; k < job->fields.size(); ++k) {
            const int id = int(k) + 1;
            std::optional<FieldRecord> stored;
            if (!shown)
                if (const FieldRecord* r = dmRisk.cdsRisk.Locate(s, id);
                    r && RunInputOf(*r) == job->input.fields[k])
                    stored = *r;
            for (int f : kFieldResults) {
                const Value& v = job->fields[k].Get(f);
                if (same) Crops.Crop(id).Record().Set(f, v);
                if (stored) stored->Set(f, v);
                if (k < job->columns.size() && job->columns[k]) job->columns[k]->Set(f, v);
            }
            if (stored) dmRisk.cdsRisk.Post(*stored);
        }
        liveColumns_[size_t(s)] = std::move(job->columns);
    }
    liveUndo_ = std::move(job->undo);
    return true;
}

bool TMainSession::LiveRun() {
    auto job = TakeLiveJob();
    if (!job) return false;
    ExecuteLiveJob(*job);
    FinishLiveJob(std::move(job));
    return true;
}

bool TMainSession::CanUndoLive() const {
    return live_ && liveUndo_ && liveUndo_->scenario == CurrentScenario() &&
           liveUndo_->input.riskAreaIndex == RiskAreaIndex() && Crops.ScenarioNo != 0;
}

bool TMainSession::UndoLive() {
    if (!CanUndoLive()) return false;
    LiveUndo u = std::move(*liveUndo_);
    liveUndo_.reset();
    DropLiveJobs(); // a run of the change taken back must not land afterwards
    const int s = u.scenario;
    Crops.RestoreRecords(u.columns);
    Runs.SetResult(s, std::move(u.result));
    Runs.Grid().SetNotCurrent(s, std::move(u.notCurrent));
    liveInput_[size_t(s)] = std::move(u.input);
    liveColumns_[size_t(s)] = Crops.Records();
    return true;
}

} // namespace acremark
