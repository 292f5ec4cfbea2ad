// The shell: start-up to a shown window over a recording engine (no kernel
// session), and closing a project at 1920 x 1080 with its thumbnail (needs a
// display with OpenGL; run under Xvfb).
#include "app/shell/morvelapp.h"
#include "app/shell/startup.h"
#include "bench/benchapplication.h"
#include "bench/displaycheck.h"
#include "bench/quickrun.h"
#include "tests/support/recordingenginecalls.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

// Runs the event loop on the calling thread until done() holds or the time is up. done() is asked
// first, so a condition already true returns without handling an event. Running out of time is not
// reported: the caller simply goes on, and the wait shows up in its measured time.
void spinUntil(std::function<bool()> done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void StartupToWindow(benchmark::State& state) {
    benchApplication();
    QTemporaryDir documents;
    for (auto _ : state) {
        zp::test::RecordingEngineCalls engine;
        startApplication(engine, {QStringLiteral(MORVEL_BUILD_RESOURCE_DIR), documents.path(), "en_US", std::nullopt});
        MorvelApp morvel(engine, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR));
        morvel.window().show();
        spinUntil([&] { return morvel.window().isVisible() && morvel.window().container()->browser()->isVisible(); },
                  5000);
        // Only the hiding is left out of the time. The destructors of morvel and engine run at the
        // end of the pass, after the clock has resumed, so they are counted.
        state.PauseTiming();
        morvel.window().hide();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(5));

void CloseProjectWithThumbnailAt1080p(benchmark::State& state) {
    if (!bench::hasDisplay(state)) return;
    benchApplication();
    QTemporaryDir folder;
    zp::test::RecordingEngineCalls engine;
    engine.thumbnail = folder.filePath("thumbnail.png").toStdString();
    MorvelApp morvel(engine, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR));
    morvel.window().resize(1920, 1160);
    morvel.window().show();
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass has to start from an open project, since the click below leaves the browser
        // showing again.
        morvel.control().setIsProjectPickerPresented(false);
        // The condition is never true, which makes this a plain 300 ms wait with events handled,
        // outside the measured time.
        spinUntil([] { return false; }, 300);
        QToolButton* back = morvel.window().container()->mainView()->backButton();
        state.ResumeTiming();
        back->click();
        // The container is asked afresh at each turn, and browser() is tested for null before its
        // visibility is read.
        spinUntil([&] { return morvel.window().container()->browser() && morvel.window().container()->browser()->isVisible(); },
                  5000);
    }
}
BENCHMARK(CloseProjectWithThumbnailAt1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(5));

}  // namespace
