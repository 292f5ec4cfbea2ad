// Frames of the 3D view under Xvfb beside a minimal renderer that draws the same
// triangles with one program and one draw call, in the same run, so the figure
// to read is the ratio; and the thumbnail of a 1280 x 1024 view.
// Run under xvfb-run with --benchmark_filter=Frame|Thumbnail (the widgets need
// the program's application object, so run these apart from the others).
#include "app/services/usersettings.h"
#include "app/view3d/renderview.h"
#include "tests/support/recordingenginecalls.h"

#include "bench/benchapplication.h"

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <future>
#include <memory>

namespace {

QApplication* widgetApplication() { return &benchApplication(); }

bool canDraw(benchmark::State& state) {
    if (!widgetApplication() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs a display (xvfb-run) and its own run (--benchmark_filter=Frame|Thumbnail)");
        return false;
    }
    return true;
}

std::vector<zp::MeshElementTriangle> lattice(std::size_t count) {
    std::vector<zp::MeshElementTriangle> result(count);
    std::size_t const side = 1000;
    for (std::size_t i = 0; i < count; ++i) {
        float const x = -1.9f + float(i % side) * 3.8f / float(side), y = -1.4f + float(i / side) * 2.8f / float(count / side + 1);
        zp::float3 const n{0, 0, 1};
        result[i] = {{x, y, 0}, n, {x + 0.003f, y, 0}, n, {x, y + 0.003f, 0}, n, {0.6f, 0.6f, 0.6f, 1},
                     {4, uint32_t(1 + i / 1000), 1}};
    }
    return result;
}

struct Scene {
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    zp::test::RecordingEngineCalls engine;
    ViewParameters parameters{engine, settings, [] { return 0.0; }};
    view3d::VertexBufferStore store;
    std::unique_ptr<view3d::RenderView> view;
    bool exposed = false;

    Scene(std::size_t triangles, int width, int height) {
        store.setGridStepSource([] { return 0.01; });
        view = std::make_unique<view3d::RenderView>(store, parameters,
                                                    QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png"));
        view->resize(width, height);
        view->show();
        exposed = QTest::qWaitForWindowExposed(view.get());
        auto const records = lattice(triangles);
        store.beginUpdatingBuffers();
        store.triangleVertices(records);
        std::vector<zp::float3> points(11);
        for (int edge = 0; edge < 5000; ++edge) {
            for (int k = 0; k < 11; ++k) points[std::size_t(k)] = {-1.8f + float(k) * 0.3f, -1.4f + float(edge) * 5e-4f, 0};
            store.polyline(1, {0, 0, 0, 1}, 0, {3, 1, uint32_t(edge)}, points);
        }
        store.endUpdatingBuffers();
        view->grabFramebuffer();
    }
};

void BM_FrameOfTheView(benchmark::State& state) {
    if (!canDraw(state)) return;
    Scene scene(std::size_t(state.range(0)), 800, 600);
    for (auto _ : state) benchmark::DoNotOptimize(scene.view->grabFramebuffer());
    state.counters["drawCalls"] = scene.view->lastFrameDrawCalls();
}
BENCHMARK(BM_FrameOfTheView)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One program, one draw: positions only, flat colour.
class MinimalRenderer : public QOpenGLWidget {
public:
    explicit MinimalRenderer(std::vector<zp::MeshElementTriangle> const& triangles) {
        setFormat(view3d::RenderView::surfaceFormat());
        for (auto const& t : triangles)
            for (zp::float3 p : {t.p0, t.p1, t.p2}) positions.insert(positions.end(), {p.x, p.y, p.z});
    }

protected:
    void initializeGL() override {
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context());
        program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                        "#version 330 core\nlayout(location=0) in vec3 p;\n"
                                        "void main(){gl_Position=vec4(p.x/2.0,p.y/1.5,0.0,1.0);}\n");
        program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                        "#version 330 core\nout vec4 c;\nvoid main(){c=vec4(0.6,0.6,0.6,1.0);}\n");
        program.link();
        gl->glGenVertexArrays(1, &vertexArray);
        gl->glBindVertexArray(vertexArray);
        gl->glGenBuffers(1, &buffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(), GL_STATIC_DRAW);
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    void paintGL() override {
        gl->glClearColor(1, 1, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program.bind();
        gl->glBindVertexArray(vertexArray);
        gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size() / 3));
    }

private:
    std::vector<float> positions;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    QOpenGLShaderProgram program;
    GLuint vertexArray = 0, buffer = 0;
};

void BM_FrameOfAMinimalRenderer(benchmark::State& state) {
    if (!canDraw(state)) return;
    MinimalRenderer renderer(lattice(std::size_t(state.range(0))));
    renderer.resize(800, 600);
    renderer.show();
    if (!QTest::qWaitForWindowExposed(&renderer)) state.SkipWithError("the window never showed");
    renderer.grabFramebuffer();
    for (auto _ : state) benchmark::DoNotOptimize(renderer.grabFramebuffer());
}
BENCHMARK(BM_FrameOfAMinimalRenderer)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The main thread's part of a thumbnail (its CPU time, the iteration's time): the
// frame drawn and its read-back queued in the request, then the polls that take the
// pixels; the file is written on a worker. "until_written_ms" is the wall time until
// the file is there, the loop sleeping between its turns.
double mainThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_ThumbnailOf1280x1024(benchmark::State& state) {
    if (!canDraw(state)) return;
    Scene scene(100000, 1280, 1024);
    QTemporaryDir folder;
    QString const path = folder.filePath("thumbnail.png");
    double untilWritten = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        double const cpu = mainThreadSeconds();
        std::shared_future<bool> const written = scene.view->startScreenshot(path);
        while (written.valid() && written.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.SetIterationTime(mainThreadSeconds() - cpu);
        if (!written.valid() || !written.get()) state.SkipWithError("no thumbnail was written");
        untilWritten += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["until_written_ms"] = untilWritten * 1e3 / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ThumbnailOf1280x1024)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
