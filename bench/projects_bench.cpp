// The project browser on a large store: scanning 1,000 project folders, the
// first display of 1,000 tiles with their thumbnails read lazily, and duplicating
// a 200 MB project (a pause on the main thread by design). The store lives in a
// temporary HOME for the run.
#include "app/projects/folderoperations.h"
#include "app/projects/projectfolders.h"
#include "app/projects/projectpickerbrowser.h"
#include "bench/benchapplication.h"
#include "bench/quickrun.h"
#include "bridge/control/zephancontrol.h"
#include "engine/projectid.h"
#include "tests/support/recordingenginecalls.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// HOME and the XDG folders point into a temporary folder while it lives.
class TemporaryHome {
public:
    TemporaryHome() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) saved_.emplace_back(name, qgetenv(name));
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
        QDir().mkpath(*projectsFolder());
    }
    ~TemporaryHome() {
        for (auto const& [name, value] : saved_) qputenv(name, value);
    }
    QString store() const { return *projectsFolder(); }

private:
    QTemporaryDir home_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

void writeFile(QString const& path, QByteArray const& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

void fillStore(QString const& store, int count, bool thumbnails) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < count; ++i) {
        const QString folder = store + QStringLiteral("/%1").arg(i, 32, 16, QLatin1Char('0'));
        QDir().mkpath(folder);
        writeFile(folder + "/property.json", QStringLiteral("{\"name\":\"Project %1\"}").arg(i).toUtf8());
        writeFile(folder + "/database", "db");
        if (thumbnails) picture.save(folder + "/thumbnail.png");
    }
}

void ProjectsReload1000Folders(benchmark::State& state) {
    benchApplication();
    TemporaryHome home;
    fillStore(home.store(), bench::sized(1000, 50), false);
    Projects projects;
    for (auto _ : state) {
        projects.reload();
        benchmark::DoNotOptimize(projects.projects().data());
    }
    state.counters["projects"] = double(projects.projects().size());
}
BENCHMARK(ProjectsReload1000Folders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BrowserFirstDisplay1000Tiles(benchmark::State& state) {
    benchApplication();
    TemporaryHome home;
    fillStore(home.store(), bench::sized(1000, 50), true);
    zp::test::RecordingEngineCalls engine;
    ZephanControl control(engine);
    qsizetype decodes = 0;
    for (auto _ : state) {
        ProjectPickerBrowser browser(engine, control, {});
        browser.resize(1200, 800);
        browser.show();
        // The first frame: only the tiles in view are painted, so only their pictures are read.
        benchmark::DoNotOptimize(browser.grab());
        decodes = browser.state().thumbnails.decodes();
        state.PauseTiming();
        browser.hide();
        state.ResumeTiming();
    }
    state.counters["decodes"] = double(decodes);
}
BENCHMARK(BrowserFirstDisplay1000Tiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(5));

void Duplicate200MegabyteProject(benchmark::State& state) {
    benchApplication();
    TemporaryHome home;
    // Named as the program names projects, or the store would not list it.
    const QString id = QString::fromStdString(zp::generateUuid());
    const QString source = home.store() + "/" + id;
    QDir().mkpath(source);
    writeFile(source + "/property.json", "{\"name\":\"Large\"}");
    QFile database(source + "/database");
    if (database.open(QIODevice::WriteOnly)) {
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 200; ++i) database.write(block);
        database.close();
    }
    Projects projects;
    const std::optional<Project> project = projects.find(id);
    if (!project) return state.SkipWithError("the store does not list the project");
    for (auto _ : state) {
        duplicateProject(projects, *project);
        state.PauseTiming();
        for (auto const& p : projects.projects())
            if (p.id != id) QDir(p.path).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(Duplicate200MegabyteProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(3));

}  // namespace
