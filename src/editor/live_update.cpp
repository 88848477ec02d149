// Results that follow the edits: the shown scenario is run again whenever what it was last run
// from has changed and every edit has been stored, quietly, with the same seed and iteration
// count; one level of undo takes the last such change back with its results.
#include "editor/main_session.h"

namespace acremark {

void TMainSession::SetLiveUpdate(bool on) {
    live_ = on;
    settings_.SetLiveUpdate(on);
    if (on && !CommonSeed()) SetCommonSeed(SeedFromClock());
    if (!on) {
        // Without the option the grid is as the runs left it: no greyed scenario, no changes.
        liveUndo_.reset();
        for (int sc = 1; sc <= kScenarioCount; ++sc) {
            Runs.Grid().SetNotCurrent(sc, std::nullopt);
            Runs.Grid().SetBeforeLive(sc, std::nullopt);
        }
    }
}

TMainSession::LiveInput TMainSession::CurrentLiveInput() const {
    LiveInput in;
    in.riskAreaIndex = RiskAreaIndex();
    const int n = Crops.RunFieldCount();
    in.fields.reserve(size_t(n));
    for (int k = 1; k <= n; ++k) {
        FieldRecord r = Crops.Crop(k).Record();
        // What the run writes back is not its input, nor is the field's description.
        for (int f : {fCM, fCMSD, fGM, fGMSD, fDescription})
            r.Clear(f);
        in.fields.push_back(std::move(r));
    }
    return in;
}

void TMainSession::RememberRunInput(int s) {
    liveInput_[size_t(s)] = CurrentLiveInput();
    liveColumns_[size_t(s)] = Crops.Records();
}

bool TMainSession::LiveRunPending() const {
    if (!live_ || !dataModule_ || Closed || Crops.ScenarioNo == 0) return false;
    const int s = CurrentScenario();
    if (!Runs.Result(s).ran || Crops.EditPending()) return false;
    const auto& last = liveInput_[size_t(s)];
    return !last || !(*last == CurrentLiveInput());
}

bool TMainSession::LiveRun() {
    if (!LiveRunPending()) return false;
    const int s = CurrentScenario();
    if (!liveInput_[size_t(s)]) {
        // Results this session did not run from the columns (none are known to differ): they
        // are the starting point.
        RememberRunInput(s);
        return false;
    }
    LiveUndo undo{s, *liveInput_[size_t(s)], liveColumns_[size_t(s)], Runs.Result(s),
                  Runs.Grid().NotCurrent(s)};
    TComparisonGrid& grid = Runs.Grid();
    const bool firstChange = !grid.HasBeforeLive(s);
    if (firstChange) grid.SetBeforeLive(s, Runs.Result(s));
    ++LiveRunCount;
    // Quietly: the bar does not sweep while the user types (the panels still count and time it).
    Runs.SetProgress(nullptr);
    RunOutcome o;
    try {
        o = RunColumns(Runs.Result(s).iterations);
    } catch (...) {
        Runs.SetProgress(&StatusBar1);
        throw;
    }
    Runs.SetProgress(&StatusBar1);
    if (o.refused) {
        // The figures stay those of the last run that succeeded; the column says why they are
        // not current. This input is not tried again until it changes.
        grid.SetNotCurrent(s, o.message);
        liveInput_[size_t(s)] = CurrentLiveInput();
        liveColumns_[size_t(s)] = Crops.Records();
    } else {
        grid.SetNotCurrent(s, std::nullopt);
    }
    liveUndo_ = std::move(undo);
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
    const int s = u.scenario;
    Crops.RestoreRecords(u.columns);
    Runs.SetResult(s, std::move(u.result));
    Runs.Grid().SetNotCurrent(s, std::move(u.notCurrent));
    liveInput_[size_t(s)] = std::move(u.input);
    liveColumns_[size_t(s)] = Crops.Records();
    return true;
}

} // namespace acremark
