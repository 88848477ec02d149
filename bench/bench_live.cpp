// Live what-if on the largest farm (32 insured fields, two of them malt barley, 10000
// iterations), in the real windows drawn offscreen:
// - BM_LiveEditToRepaintedWindow: from a committed value (the acres of field 1, stored as Enter
//   stores it) to the comparison window repainted with the new results: the run, the grid, both
//   charts. Budget: 50 ms on the 2-core development machine.
// - BM_LiveTypingAKey: one key typed into a cell while the option is on (the edit's change
//   handler, the window's mirror of the model, the check for a pending run). Budget: 5 ms.
#include "largest_farm.h"

#include "editor/main_session.h"
#include "editor/scripted_prompts.h"
#include "results/sim_chart.h"
#include "ui/chart_form.h"
#include "ui/crop_column.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace acremark;

constexpr int kTagAcres = 2;

// The main window and the comparison window on the largest farm, run once with 10000
// iterations, with "Update results as I type" on.
struct LiveWindows {
    ScriptedPrompts prompts;
    MemorySettings settings{true};
    AnsweredWelcome welcome;
    TMainSession session{prompts, settings, welcome, "/tmp/acremark-bench/acremark"};
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TSimChart> chart;
    std::unique_ptr<TChartForm> chartForm;

    LiveWindows() {
        session.DataModuleCreate(std::string(ACREMARK_BINARY_DIR) + "/refdata");
        form = std::make_unique<TMainForm>(session);
        chart = std::make_unique<TSimChart>(session.Runs.Results());
        chartForm = std::make_unique<TChartForm>(session.Runs, *chart);
        chartForm->prompts = &prompts;
        form->SetChartForm(chartForm.get());
        form->resize(1200, 800);
        form->show();
        form->FirstShow();
        const char* location[] = {"1", "1", "4"};
        for (int i = 0; i < 3; ++i) {
            session.DBEdit1Change(i, location[i]);
            session.LocationEditExit(i);
        }
        for (const FieldRecord& r : LargestFarm(session.dmRisk.Ref()))
            session.dmRisk.cdsRisk.Post(r);
        session.Crops.LoadDataSet(1);
        form->SyncAll();
        session.RadioGroupIteration = 2; // 10000 iterations
        form->BitBtn1Click();
        session.SetLiveUpdate(true);
        chartForm->resize(1000, 700);
        chartForm->repaint();
    }

    // The window's events until the live run under way has ended and been shown.
    void Settle() {
        QCoreApplication::processEvents();
        // Blocks until an event comes, as the program's own event loop does: the run's end is
        // one (the overload with a time limit would spin and take a core from the run).
        while (form->LiveRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    // A value typed into field 1's acres and stored as Enter stores it.
    void Commit(const std::string& acres) {
        session.Crops.FocusCell(1, kTagAcres);
        session.Crops.Crop(1).EditTextChanged(kTagAcres, acres);
        session.FormKeyDown(NavKey::Enter);
        form->SyncAll();
    }
};

LiveWindows& Windows() {
    static LiveWindows* w = new LiveWindows; // lives for the process, as the program's windows do
    return *w;
}

void BM_LiveEditToRepaintedWindow(benchmark::State& state) {
    LiveWindows& w = Windows();
    if (!w.session.Runs.Grid().HasResults(1)) {
        state.SkipWithError(("the first run was refused: " + w.prompts.Shown.back().text).c_str());
        return;
    }
    static int acres = 500; // every commit a value that differs from the last one
    int k = 0;
    const int runsBefore = w.session.LiveRunCount;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ++k;
        w.Commit(std::to_string(acres = acres == 500 ? 510 : 500));
        w.Settle(); // the live run, started after the edit's events, on a thread of its own
        w.chartForm->repaint();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["live_runs"] = w.session.LiveRunCount - runsBefore;
    if (w.session.LiveRunCount - runsBefore != k) state.SkipWithError("an edit did not run");
}
BENCHMARK(BM_LiveEditToRepaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LiveTypingAKey(benchmark::State& state) {
    LiveWindows& w = Windows();
    auto* edit = qobject_cast<QLineEdit*>(w.form->Column(1)->ControlWidget(kTagAcres));
    w.session.Crops.FocusCell(1, kTagAcres);
    w.form->SyncAll();
    const int runsBefore = w.session.LiveRunCount;
    int k = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (k++ % 2 == 0)
            QTest::keyClick(edit, Qt::Key_5);
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    QCoreApplication::processEvents();
    // Typed text is not stored, so typing alone runs nothing.
    state.counters["live_runs_while_typing"] = w.session.LiveRunCount - runsBefore;
}
BENCHMARK(BM_LiveTypingAKey)->UseManualTime()->Unit(benchmark::kMillisecond);

// A key typed while a live run is under way on its own thread: the window does not wait for it.
void BM_LiveTypingDuringARun(benchmark::State& state) {
    LiveWindows& w = Windows();
    static int acres = 700;
    auto* edit = qobject_cast<QLineEdit*>(w.form->Column(1)->ControlWidget(kTagAcres));
    int during = 0, keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Commit(std::to_string(acres = acres == 700 ? 710 : 700));
        QCoreApplication::processEvents(); // the zero timer: the run starts
        w.session.Crops.FocusCell(1, kTagAcres);
        w.form->SyncAll();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(edit, Qt::Key_5);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        ++keys;
        if (w.form->LiveRunning()) ++during;
        state.PauseTiming();
        QTest::keyClick(edit, Qt::Key_Backspace);
        w.session.Crops.LeaveFocus();
        w.Settle();
        state.ResumeTiming();
    }
    // How many of the keys came while the run was still under way.
    state.counters["keys_during_run"] = double(during) / std::max(1, keys);
}
BENCHMARK(BM_LiveTypingDuringARun)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
