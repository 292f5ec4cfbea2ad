// The element sidebar with 1,000 elements, over the recording engine: the first
// list shown, a selection change restyling every row, and a list that comes again
// with one element more (rows kept by identifier).
#include "app/shell/appsidebar.h"
#include "bench/benchapplication.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

ElementDescriptions thousandElements(int count = 1000) {
    ElementDescriptions list;
    for (int i = 1; i <= count; ++i)
        list << std::make_shared<ElementDescription>(QStringLiteral("Body %1").arg(i),
                                                     zp::ZephanId(uint8_t(i % 3 == 0 ? 7 : 6), uint32_t(i), 0), 1);
    return list;
}

struct SideBarBench {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    AppSideBar sidebar{engine, control, scheme};
    SideBarBench() {
        sidebar.resize(260, 800);
        sidebar.show();
        QApplication::processEvents();
    }
};

void SideBarFirstList1000(benchmark::State& state) {
    benchApplication();
    const ElementDescriptions list = thousandElements();
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<SideBarBench>();
        state.ResumeTiming();
        bench->control.setElementsDescriptions(list);
        QApplication::processEvents();  // layout and the first paint
        state.PauseTiming();
        bench.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(SideBarFirstList1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void SideBarSelectionRestyle1000(benchmark::State& state) {
    benchApplication();
    SideBarBench bench;
    bench.control.setElementsDescriptions(thousandElements());
    QApplication::processEvents();
    uint32_t next = 1;
    for (auto _ : state) {
        bench.control.setActiveSelectedIds({{6, next, 0}});
        QApplication::processEvents();
        next = next % 1000 + 1;
    }
}
BENCHMARK(SideBarSelectionRestyle1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void SideBarListAgainPlusOne1000(benchmark::State& state) {
    benchApplication();
    SideBarBench bench;
    const ElementDescriptions base = thousandElements(), more = thousandElements(1001);
    bool grown = false;
    for (auto _ : state) {
        bench.control.setElementsDescriptions(grown ? base : more);
        QApplication::processEvents();
        grown = !grown;
    }
}
BENCHMARK(SideBarListAgainPlusOne1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
