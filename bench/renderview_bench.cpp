// Frames of the 3D view under Xvfb beside a minimal renderer that draws the same
// triangles and edges with one draw call each, in the same run, so the figure to
// read is the ratio; and the thumbnail of a 1280 x 1024 view.
// Under xvfb-run they run with the rest; without a display they are skipped.
#include "app/services/usersettings.h"
#include "app/view3d/renderview.h"
#include "bench/quickrun.h"
#include "tests/support/recordingenginecalls.h"

#include "bench/benchapplication.h"
#include "bench/displaycheck.h"
#include "bench/sidebyside.h"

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
    if (!bench::hasDisplay(state)) return false;
    if (!widgetApplication() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("the display is not an X server with OpenGL");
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

// The edges of the scene: 5,000 polylines of 11 points across the lattice.
std::vector<std::vector<zp::float3>> edgePolylines() {
    std::vector<std::vector<zp::float3>> lines(5000, std::vector<zp::float3>(11));
    for (int edge = 0; edge < 5000; ++edge)
        for (int k = 0; k < 11; ++k)
            lines[std::size_t(edge)][std::size_t(k)] = {-1.8f + float(k) * 0.3f, -1.4f + float(edge) * 5e-4f, 0};
    return lines;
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
        auto const lines = edgePolylines();
        for (std::size_t edge = 0; edge < lines.size(); ++edge)
            store.polyline(1, {0, 0, 0, 1}, 0, {3, 1, uint32_t(edge)}, lines[edge]);
        store.endUpdatingBuffers();
        view->grabFramebuffer();
    }
};


// The least a renderer can do for the same picture: the triangles with positions only
// and a flat colour in one draw; the edges as one instanced draw of screen-space bands
// (a segment's two ends per instance, 1.5 pixels wide), depth-tested over them.
class MinimalRenderer : public QOpenGLWidget {
public:
    explicit MinimalRenderer(std::vector<zp::MeshElementTriangle> const& triangles) {
        setFormat(view3d::RenderView::surfaceFormat());
        for (auto const& t : triangles)
            for (zp::float3 p : {t.p0, t.p1, t.p2}) positions.insert(positions.end(), {p.x, p.y, p.z});
        for (auto const& line : edgePolylines())
            for (std::size_t k = 0; k + 1 < line.size(); ++k)
                for (zp::float3 p : {line[k], line[k + 1]}) segments.insert(segments.end(), {p.x, p.y, p.z});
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
        edges.addShaderFromSourceCode(
            QOpenGLShader::Vertex,
            "#version 330 core\nlayout(location=0) in vec3 a;\nlayout(location=1) in vec3 b;\n"
            "uniform vec2 viewport;\n"
            "void main(){vec2 s=vec2(2.0,1.5);vec2 pa=a.xy/s,pb=b.xy/s;int c=gl_VertexID%4;\n"
            "vec2 d=normalize((pb-pa)*viewport);vec2 n=vec2(-d.y,d.x)*1.5/viewport;\n"
            "vec2 p=((c&1)==1?pb:pa)+(c<2?-n:n);gl_Position=vec4(p,-0.001,1.0);}\n");
        edges.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                      "#version 330 core\nout vec4 c;\nvoid main(){c=vec4(0.0,0.0,0.0,1.0);}\n");
        edges.link();
        gl->glGenVertexArrays(1, &vertexArray);
        gl->glBindVertexArray(vertexArray);
        gl->glGenBuffers(1, &buffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(), GL_STATIC_DRAW);
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl->glGenVertexArrays(1, &edgeArray);
        gl->glBindVertexArray(edgeArray);
        gl->glGenBuffers(1, &edgeBuffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, edgeBuffer);
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(segments.size() * sizeof(float)), segments.data(), GL_STATIC_DRAW);
        for (GLuint end : {0u, 1u}) {
            gl->glEnableVertexAttribArray(end);
            gl->glVertexAttribPointer(end, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                      reinterpret_cast<void*>(std::size_t(end) * 3 * sizeof(float)));
            gl->glVertexAttribDivisor(end, 1);
        }
        gl->glBindVertexArray(0);
    }
    void paintGL() override {
        gl->glClearColor(1, 1, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LEQUAL);
        program.bind();
        gl->glBindVertexArray(vertexArray);
        gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size() / 3));
        edges.bind();
        edges.setUniformValue("viewport", float(width()), float(height()));
        gl->glBindVertexArray(edgeArray);
        gl->glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(segments.size() / 6));
        gl->glBindVertexArray(0);
    }

private:
    std::vector<float> positions, segments;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    QOpenGLShaderProgram program, edges;
    GLuint vertexArray = 0, buffer = 0, edgeArray = 0, edgeBuffer = 0;
};

// A frame of the view and one of the minimal renderer in turn within each iteration,
// so load from other processes falls on both alike; "ratio" is the medians' ratio.
void BM_FrameOfTheView(benchmark::State& state) {
    if (!canDraw(state)) return;
    std::size_t const triangles = std::size_t(bench::sized(state.range(0), int64_t(20000)));
    Scene scene(triangles, 800, 600);
    MinimalRenderer renderer(lattice(triangles));
    renderer.resize(800, 600);
    renderer.show();
    if (!scene.exposed || !QTest::qWaitForWindowExposed(&renderer)) state.SkipWithError("a window never showed");
    renderer.grabFramebuffer();
    bench::SideBySide pair;
    for (auto _ : state) {
        pair.ours([&] { benchmark::DoNotOptimize(scene.view->grabFramebuffer()); });
        pair.reference([&] { benchmark::DoNotOptimize(renderer.grabFramebuffer()); });
        pair.setIterationTime(state);
    }
    pair.report(state);
    state.counters["drawCalls"] = scene.view->lastFrameDrawCalls();
}
BENCHMARK(BM_FrameOfTheView)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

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
