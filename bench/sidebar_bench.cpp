// The element sidebar with 10, 1,000 and 32,000 elements, over the recording engine:
// the whole list shown by a new sidebar, the list coming again with one name changed
// (new descriptions for every element, as the engine sends them), a selection change,
// and a list that comes again with one element more.
#include "app/shell/appsidebar.h"
#include "bench/benchapplication.h"
#include "bench/quickrun.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Ids count up from 1, so the default renamed of 0 matches no element. Every third element gets
// type 7 and the others type 6: i = 3 gives type 7 and "Body 3". Each call makes new description
// objects, so two lists share none even where their contents are equal.
ElementDescriptions elements(int count, int renamed = 0) {
    ElementDescriptions list;
    list.reserve(count);
    for (int i = 1; i <= count; ++i)
        list << std::make_shared<ElementDescription>(i == renamed ? QStringLiteral("Renamed") : QStringLiteral("Body %1").arg(i),
                                                     zp::ZephanId(uint8_t(i % 3 == 0 ? 7 : 6), uint32_t(i), 0), 1);
    return list;
}

// The smallest size alone in a quick run.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10);
    if (bench::quickRun()) return;
    b->Arg(1000)->Arg(32000);
}

// The order of the members matters: control is built on engine, and sidebar on all three before
// it. Destruction runs the other way, so the sidebar goes while the objects it was given still
// exist.
struct SideBarBench {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    AppSideBar sidebar{engine, control, scheme};
    SideBarBench() {
        // Size, show and a first round of events happen here, so that showing the empty sidebar is
        // over before a benchmark sends its list.
        sidebar.resize(260, 800);
        sidebar.show();
        QApplication::processEvents();
    }
};

void SideBarWholeList(benchmark::State& state) {
    benchApplication();
    const ElementDescriptions list = elements(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // A new sidebar for each pass, so that the list never meets rows from the pass before. It
        // is built and destroyed with the clock paused.
        auto bench = std::make_unique<SideBarBench>();
        state.ResumeTiming();
        bench->control.setElementsDescriptions(list);
        QApplication::processEvents();  // layout and the first paint
        state.PauseTiming();
        bench.reset();
        // Handles events still pending after the sidebar is gone, so that they don't fall into the
        // next pass's time.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(SideBarWholeList)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void SideBarOneNameChanged(benchmark::State& state) {
    benchApplication();
    const int count = int(state.range(0));
    SideBarBench bench;
    // Renames one element near the middle: a count of 10 gives 10 / 2 + 1 = 6, so "Body 6" becomes
    // "Renamed" under the same id.
    const ElementDescriptions base = elements(count), renamed = elements(count, count / 2 + 1);
    bench.control.setElementsDescriptions(base);
    QApplication::processEvents();
    bool changed = false;
    for (auto _ : state) {
        // Flipped before use: the first pass sends the renamed list over the base one set above,
        // the second sends the base again, so each pass changes exactly one name.
        changed = !changed;
        bench.control.setElementsDescriptions(changed ? renamed : base);
        QApplication::processEvents();
    }
}
BENCHMARK(SideBarOneNameChanged)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void SideBarSelectionChange(benchmark::State& state) {
    benchApplication();
    const int count = int(state.range(0));
    SideBarBench bench;
    bench.control.setElementsDescriptions(elements(count));
    QApplication::processEvents();
    uint32_t next = 1;
    for (auto _ : state) {
        bench.control.setActiveSelectedIds({{6, next, 0}});
        QApplication::processEvents();
        // Steps through 1 to count and round again: with 10 elements, 9 gives 10 and 10 gives 10 %
        // 10 + 1 = 1, so 0 is never reached.
        next = next % uint32_t(count) + 1;
    }
}
BENCHMARK(SideBarSelectionChange)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void SideBarListAgainPlusOne(benchmark::State& state) {
    benchApplication();
    const int count = int(state.range(0));
    SideBarBench bench;
    // The longer list has the same ids and names as base, with one element added at the end.
    const ElementDescriptions base = elements(count), more = elements(count + 1);
    bench.control.setElementsDescriptions(base);
    QApplication::processEvents();
    bool grown = false;
    for (auto _ : state) {
        // Passes alternate between gaining the last element and losing it, so the reported time is
        // a mean over both directions.
        grown = !grown;
        bench.control.setElementsDescriptions(grown ? more : base);
        QApplication::processEvents();
    }
}
BENCHMARK(SideBarListAgainPlusOne)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
