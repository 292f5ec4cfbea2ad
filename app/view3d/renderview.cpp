// Frame drawing: uploads, uniforms, and the ten passes with their depth, cull
// and depth-bias states; the screenshot frame into an offscreen target.
#include "app/view3d/renderview.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <cstdio>

namespace view3d {

namespace {

// Draws the store's vertex buffers as seen through the view parameters, both in the widget and in
// offscreen screenshots. A store change, a setter, the view watch or a running animation asks for
// an update; Qt then calls paintGL, which leads to drawFrame, while startScreenshot calls
// drawFrame itself and hands the result to the read-back. GL objects live from initializeGL to
// releaseGl, and a null gl pointer means there is nothing to draw with. Within a frame, depth,
// cull and bias states carry over from pass to pass, so moving a pass can change how the later
// ones look.
enum class Depth { Enabled, Disabled, LessEqual };

}  // namespace

RenderView::RenderView(VertexBufferStore& store, ViewParameters& parameters, QString glyphAtlasPath, QWidget* parent)
    : QOpenGLWidget(parent), store(store), parameters(parameters), glyphAtlasPath(std::move(glyphAtlasPath)) {
    // Qt applies the format when it creates the widget's context, so it has to be set before the
    // view is first shown.
    setFormat(surfaceFormat());
    setFocusPolicy(Qt::StrongFocus);
    // One shot per frame: drawFrame starts the timer again while an interpolator is still set, so
    // the ticking ends by itself with the animation.
    animationTimer.setSingleShot(true);
    animationTimer.setInterval(16);
    connect(&animationTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The store now holds a callback that captures this view, so it must be taken back before the
    // view dies; retire() or the destructor does that.
    store.setChangeObserver([this] { update(); });
    // The view parameters are a plain value that others change: a cheap look per
    // 16 ms asks for a frame only when what a frame shows has changed.
    viewWatch.setInterval(16);
    // drawnViewState is written by drawFrame at the end of a widget frame, so the comparison goes
    // quiet once that frame is drawn.
    connect(&viewWatch, &QTimer::timeout, this, [this] {
        if (!(currentViewState() == drawnViewState)) update();
    });
    viewWatch.start();
    readback = std::make_unique<ScreenshotReadback>(
        [this] { makeCurrent(); }, [this] { doneCurrent(); },
        [this](QString const& path) {
            // Tested when a file is done, not now, so the observer may be set or replaced after
            // construction.
            if (screenshotWritten) screenshotWritten(path);
        });
}

// The shading block is compared byte by byte: a float that goes from 0 to -0 counts as a change,
// at the price of one more frame.
bool RenderView::ViewState::operator==(ViewState const& other) const {
    return view == other.view && projection == other.projection && model == other.model &&
           animating == other.animating && std::memcmp(&shading, &other.shading, sizeof shading) == 0;
}

// The animating flag makes the start of an interpolation visible to the watch even before a matrix
// has moved; from then on drawFrame keeps the frames coming.
RenderView::ViewState RenderView::currentViewState() const {
    return {parameters.viewMatrix, parameters.projectionMatrix, parameters.modelMatrix,
            parameters.viewMatrixInterpolator || parameters.projectionMatrixInterpolator,
            parameters.shadingUniforms()};
}

// An image without a "label" text gives an empty string rather than being left out, so entry k of
// the result belongs to texture k + 1.
QStringList RenderView::labelsShown() const {
    QStringList labels;
    // Entry 0 is the symbols strip.
    for (std::size_t i = 1; i < store.textures.size(); ++i) labels.append(store.textures[i].text(QStringLiteral("label")));
    return labels;
}

RenderView::~RenderView() {
    // A retired view has already let go of the store, and clearing again could drop an observer
    // set by someone else since.
    if (!isRetired) store.setChangeObserver(nullptr);
    // Pending screenshots are finished before releaseGl lets go of the read-back's GL objects,
    // which in turn needs the context current.
    readback->finish();
    makeCurrent();
    releaseGl();
    doneCurrent();
}

QSurfaceFormat RenderView::surfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSamples(4);
    format.setDepthBufferSize(24);
    format.setAlphaBufferSize(8);
    return format;
}

// The gizmo is not owned: it must outlive the frames that draw it, or be replaced by null, which
// leaves out the gizmo pass.
void RenderView::setGizmo(Gizmo* newGizmo) {
    gizmo = newGizmo;
    update();
}

// The source is called once per drawn frame. The view watch does not look at these colours, so a
// change inside the source shows with the next frame that something else asks for.
void RenderView::setSelectionColors(std::function<SelectionColors()> source) {
    selectionColors = std::move(source);
    update();
}

void RenderView::setBackgroundColor(float4 color) {
    backgroundColor = color;
    update();
}

void RenderView::setSafeArea(ViewRect rect) {
    safeAreaRect = rect;
    update();
}

void RenderView::setLabelKeepOut(std::optional<QRect> rect) {
    // An unchanged rectangle costs no frame, so callers may report it as often as they like.
    if (rect == labelKeepOut) return;
    labelKeepOut = rect;
    update();
}

// Until an area is set, the whole widget counts, in logical points, and follows its size; once
// set, the stored rectangle stays as given through resizes.
ViewRect RenderView::safeArea() const {
    if (safeAreaRect) return *safeAreaRect;
    return {0, 0, float(width()), float(height())};
}

void RenderView::initializeGL() {
    gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context());
    QSurfaceFormat const got = context()->format();
    // qFatal ends the program, so the code below can rely on a working 3.3 core context.
    if (!gl || got.version() < qMakePair(3, 3) || got.profile() != QSurfaceFormat::CoreProfile)
        qFatal("The 3D view needs an OpenGL 3.3 core profile context, which this system does not offer.");
    // Qt can destroy the context while the view lives on, for instance when the widget moves to
    // another top-level window. The objects are released here while the old context still exists,
    // and initializeGL runs again for the new one.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGl();
        doneCurrent();
    });

    glyphAtlas = QImage(glyphAtlasPath);
    if (glyphAtlas.isNull()) qFatal("Unable to load the glyph atlas \"%s\".", qPrintable(glyphAtlasPath));

    // A failed build is just recorded here; drawFrame stops the program when it would need the
    // missing pipelines.
    programsBuilt = programs.build();
    buffers = std::make_unique<GlVertexBuffers>(*gl);
    buffers->create();
    gl->glGenBuffers(1, &uniformsBuffer);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, uniformsBuffer);
    // Reserves the size without data; uploadUniforms fills the block in each frame before the
    // first draw.
    gl->glBufferData(GL_UNIFORM_BUFFER, sizeof(Uniforms), nullptr, GL_DYNAMIC_DRAW);
    gl->glGenBuffers(1, &shadingBuffer);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, shadingBuffer);
    gl->glBufferData(GL_UNIFORM_BUFFER, sizeof(ShadingUniforms), nullptr, GL_DYNAMIC_DRAW);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // These indexed bindings stay in the context, so a frame merely rewrites the buffers' contents
    // and no pass has to bind them again.
    gl->glBindBufferBase(GL_UNIFORM_BUFFER, ShaderPrograms::kUniformsBinding, uniformsBuffer);
    gl->glBindBufferBase(GL_UNIFORM_BUFFER, ShaderPrograms::kShadingBinding, shadingBuffer);
}

void RenderView::releaseGl() {
    // Makes a second call harmless to the GL names: the first one ends by setting gl to null, and
    // a view that never had a context has nothing to release.
    if (!gl) return;
    readback->releaseGl();
    buffers.reset();
    gl->glDeleteBuffers(1, &uniformsBuffer);
    gl->glDeleteBuffers(1, &shadingBuffer);
    uniformsBuffer = shadingBuffer = 0;
    programs = ShaderPrograms{};
    programsBuilt = false;
    gl = nullptr;
}

void RenderView::resizeGL(int, int) {
    // Uses the widget's size in logical points, the same units drawFrame passes to sceneUniforms;
    // device pixels matter only for the viewport.
    parameters.resize({float(width()), float(height())});
}

void RenderView::paintGL() {
    // Fractions are cut off: a width of 301 points at a ratio of 1.5 gives 451 pixels, not 451.5.
    QSize const pixels(int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
    drawFrame(false, pixels, defaultFramebufferObject());
}

bool RenderView::saveScreenshot(QString const& path) {
    std::shared_future<bool> const written = startScreenshot(path);
    if (!written.valid()) return false;
    // Blocks until the started screenshots are done, so the get() below has its answer ready.
    readback->finish();
    return written.get();
}

// The future is invalid when the view has no area, when GL has not been initialised or was
// released, and when the offscreen target could not be made. Callers must check valid() before
// get().
std::shared_future<bool> RenderView::startScreenshot(QString const& path) {
    QSize const pixels(int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
    if (pixels.isEmpty()) return {};
    makeCurrent();
    if (!gl) {
        doneCurrent();
        return {};
    }
    std::shared_future<bool> written;
    {
        // Deleted while its context is current: left to a later current context, the
        // frame of a closing view, which is never made current again, would stay.
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(4);
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        QOpenGLFramebufferObject target(pixels, format);
        if (target.isValid()) {
            drawFrame(true, pixels, target.handle());
            // The target is destroyed at the end of this block, so read must have taken what it
            // needs from it by the time it returns.
            written = readback->read(*gl, target, path);
        }
    }
    doneCurrent();
    return written;
}

void RenderView::finishScreenshots() { readback->finish(); }

void RenderView::retire() {
    // The guard keeps a second call from clearing an observer that was set on the store after the
    // first.
    if (isRetired) return;
    isRetired = true;
    store.setChangeObserver(nullptr);
    viewWatch.stop();
    animationTimer.stop();
}

void deleteWhenScreenshotsWritten(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    QList<RenderView*> views;
    // RenderView declares no Q_OBJECT, so findChildren cannot search for it by type; the Qt base
    // class is searched and the cast picks out the views.
    for (QOpenGLWidget* child : widget->findChildren<QOpenGLWidget*>())
        if (auto* view = dynamic_cast<RenderView*>(child)) views.append(view);
    // findChildren leaves out the widget it is called on, which may itself be a view.
    if (auto* self = dynamic_cast<RenderView*>(widget)) views.append(self);
    for (RenderView* view : views) view->retire();
    // The list is copied into the lambda because the timer calls it after this function has
    // returned. It holds plain pointers, so the views must stay alive until the widget is deleted.
    // With no views all_of is true and the widget goes at once.
    auto written = [views] {
        return std::all_of(views.begin(), views.end(), [](RenderView* v) { return v->screenshotsWritten(); });
    };
    if (written()) {
        widget->deleteLater();
        return;
    }
    // As a child of the widget the timer is deleted along with it.
    auto* watch = new QTimer(widget);
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, widget, [widget, watch, written] {
        if (!written()) return;
        watch->stop();
        widget->deleteLater();
    });
    watch->start();
}

void RenderView::setScreenshotWritten(std::function<void(QString const&)> observer) {
    screenshotWritten = std::move(observer);
}

// Sets the program and the blending but neither depth, culling nor bias: those remain as the
// previous pass left them unless the caller changes them.
void RenderView::usePipeline(Pipeline pipeline) {
    QOpenGLShaderProgram* program = programs.program(pipeline);
    if (!program) qFatal("The render pipeline %s is missing.", describe(pipeline).vertexFunction);
    program->bind();
    if (describe(pipeline).blending) {
        // Alpha has its own source factor of 1: a fragment of alpha 0.5 over a cleared 0 leaves
        // 0.5, and over an opaque 1 leaves 0.5 + 0.5 = 1. With the colour factors the results
        // would be 0.25 and 0.75.
        gl->glEnable(GL_BLEND);
        // Alpha composes "over", so an opaque background stays opaque in the widget and
        // a screenshot keeps coverage where it was cleared to transparent.
        gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl->glBlendEquation(GL_FUNC_ADD);
    } else {
        gl->glDisable(GL_BLEND);
    }
}

void RenderView::uploadUniforms(Uniforms const& uniforms) {
    gl->glBindBuffer(GL_UNIFORM_BUFFER, uniformsBuffer);
    gl->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Uniforms), &uniforms);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Ranges (start, count) of (0, 6), (6, 3) and (12, 3) become two draws, 0 to 9 and 12 to 15. Only
// neighbours in list order are merged, so the drawing order is kept.
void RenderView::drawTriangleRanges(GlVertexBuffer const& gpu, std::vector<VertexBufferIndexes> const& ranges,
                                    GLenum mode) {
    // Back-to-back ranges are one draw call; the ranges still decide what is drawn.
    // An indexed buffer's ranges count corners.
    gl->glBindVertexArray(gpu.vertexArray);
    bool const indexed = gpu.corners != 0;
    std::size_t i = 0;
    while (i < ranges.size()) {
        int64_t const start = ranges[i].vertexStart;
        int64_t end = start + ranges[i].vertexCount;
        while (++i < ranges.size() && ranges[i].vertexStart == end) end += ranges[i].vertexCount;
        // A run reaching past what the GPU buffer holds is shortened to fit; one that starts
        // beyond the end, or is empty, is skipped below.
        end = std::min<int64_t>(end, int64_t(indexed ? gpu.cornerCount : gpu.count));
        if (end <= start) continue;
        // The offset of an indexed draw is in bytes into the element buffer, which belongs to the
        // vertex array bound above: corner 6 lies at byte 24.
        if (indexed)
            gl->glDrawElements(mode, GLsizei(end - start), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(std::size_t(start) * sizeof(uint32_t)));
        else
            gl->glDrawArrays(mode, GLint(start), GLsizei(end - start));
        ++drawCalls;
    }
}

// Each range stands for one segment of four consecutive vertices, drawn as one instance of a
// four-corner strip; the range's own count is not read. Ranges starting at 8, 12 and 16 give first
// = 2 and last = 5, one call with three instances.
void RenderView::drawPolylines(GlVertexBuffer const& gpu, std::vector<VertexBufferIndexes> const& ranges) {
    gl->glBindVertexArray(gpu.vertexArray);
    std::size_t i = 0;
    bool repointed = false;
    while (i < ranges.size()) {
        int64_t const first = ranges[i].vertexStart / 4;
        int64_t last = first + 1;
        while (++i < ranges.size() && ranges[i].vertexStart == last * 4) ++last;
        last = std::min<int64_t>(last, int64_t(gpu.count / 4));
        if (last <= first) continue;
        // OpenGL 3.3 has no draw call with a base instance, so the attributes are moved to the
        // first segment instead. After one move, a run starting at segment 0 needs a move back as
        // well.
        if (first != 0 || repointed) {
            buffers->pointPolylinesAt(gpu, std::size_t(first));
            repointed = true;
        }
        gl->glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(last - first));
        ++drawCalls;
    }
    // The next call skips the move for a run at segment 0, which holds only if the attributes are
    // left pointing there.
    if (repointed) buffers->pointPolylinesAt(gpu, 0);
}

// Strips cannot be joined as triangle lists can, since extra triangles would connect them; the
// multi-draw keeps them apart within one call.
void RenderView::drawStripRanges(GlVertexBuffer const& gpu, std::vector<VertexBufferIndexes> const& ranges) {
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    for (auto const& range : ranges) {
        // A strip that does not fit is left out whole rather than cut short, which would draw part
        // of its shape.
        if (range.vertexStart + range.vertexCount > int64_t(gpu.count)) continue;
        firsts.push_back(GLint(range.vertexStart));
        counts.push_back(GLsizei(range.vertexCount));
    }
    if (firsts.empty()) return;
    gl->glBindVertexArray(gpu.vertexArray);
    gl->glMultiDrawArrays(GL_TRIANGLE_STRIP, firsts.data(), counts.data(), GLsizei(firsts.size()));
    ++drawCalls;
}

RenderView::PolylinesLook RenderView::polylinesLook() {
    auto const& lines = store.polylinesVertexBuffer;
    // The scan over all line vertices is repeated only when the generation or the vertex count
    // differs from the last look. An empty mesh counts as opaque and undashed, the same as the
    // initial values.
    if (linesLookGeneration != lines.generation || linesLookCount != lines.mesh.size()) {
        linesLookGeneration = lines.generation;
        linesLookCount = lines.mesh.size();
        linesLook = {};
        for (PolylineTriStripVertex const& v : lines.mesh) {
            linesLook.opaque = linesLook.opaque && v.color.w >= 1;
            linesLook.dashed = linesLook.dashed || v.style == 1;
        }
    }
    return linesLook;
}

// Needs the context current: Qt sees to that for paintGL, and startScreenshot does it by hand.
void RenderView::drawFrame(bool screenshot, QSize pixelSize, GLuint framebuffer) {
    assert(!store.isUpdating() && "no frame inside a buffer update");
    if (!gl) return;
    if (!programsBuilt) qFatal("A render pipeline is missing: the 3D view cannot draw.");
    drawCalls = 0;
    // Comes before the passes because they read the GPU buffers and limit their ranges by the
    // counts in them.
    buffers->upload(store);

    auto depth = [&](Depth state) {
        gl->glEnable(GL_DEPTH_TEST);
        // "Disabled" keeps the test switched on but lets everything pass, and the mask below stops
        // depth writes, so such a pass neither obeys nor alters the scene's depth.
        gl->glDepthFunc(state == Depth::Disabled ? GL_ALWAYS : state == Depth::LessEqual ? GL_LEQUAL : GL_LESS);
        gl->glDepthMask(state == Depth::Disabled ? GL_FALSE : GL_TRUE);
    };
    auto cullBack = [&](bool on) {
        if (on) {
            gl->glEnable(GL_CULL_FACE);
            gl->glCullFace(GL_BACK);
            gl->glFrontFace(GL_CCW);
        } else {
            gl->glDisable(GL_CULL_FACE);
        }
    };
    auto depthBias = [&](float constant, float slope) {
        if (constant == 0 && slope == 0) {
            gl->glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
            gl->glEnable(GL_POLYGON_OFFSET_FILL);
            // glPolygonOffset takes the slope factor first, the reverse of this lambda's
            // parameters: depthBias(-2, -1) becomes glPolygonOffset(-1, -2). Negative values pull
            // towards the viewer. The offset applies to filled polygons, which works for the
            // polylines because they are drawn as strips.
            gl->glPolygonOffset(slope, constant);
        }
    };

    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glViewport(0, 0, pixelSize.width(), pixelSize.height());
    float4 const clear = screenshot ? float4{0, 0, 0, 0} : backgroundColor;
    gl->glClearColor(clear.x, clear.y, clear.z, clear.w);
    gl->glClearDepth(1.0);
    // glClear obeys the depth mask, and a previous frame may have ended in a pass with writes off;
    // without this line the old depth would survive the clear.
    gl->glDepthMask(GL_TRUE);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glEnable(GL_MULTISAMPLE);

    SelectionColors const colors = selectionColors ? selectionColors() : SelectionColors{};
    Uniforms uniforms = sceneUniforms(parameters, {float(width()), float(height())}, safeArea(), colors);
    // A thumbnail shows the model as it is, not what the pointer or the selection marks.
    if (screenshot) uniforms.marksShown = 0;
    uploadUniforms(uniforms);
    ShadingUniforms const shading = parameters.shadingUniforms();
    gl->glBindBuffer(GL_UNIFORM_BUFFER, shadingBuffer);
    gl->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(ShadingUniforms), &shading);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, 0);

    // GL state outlives a frame, so the first passes get a known start here instead of whatever
    // was left behind.
    depth(Depth::Enabled);
    cullBack(false);
    depthBias(0, 0);
    bool const normal = !screenshot;
    auto const& s = store;
    auto& b = *buffers;

    // 1. Transparent triangles, first and without depth writes, so opaque ones cover them.
    usePipeline(Pipeline::TransparentTriangle);
    if (s.transparentTriangleMeshBuffer.hasContent()) {
        depth(Depth::Disabled);
        drawTriangleRanges(b.transparentTriangles, s.transparentTriangleMeshBuffer.indexes, GL_TRIANGLES);
        // The opaque pass does not set the depth state itself; it needs the test and the writes
        // back on, as the later passes compare against its depth.
        depth(Depth::Enabled);
    }
    // 2. Opaque triangles.
    usePipeline(Pipeline::Triangle);
    cullBack(true);
    if (s.triangleMeshBuffer.hasContent())
        drawTriangleRanges(b.triangles, s.triangleMeshBuffer.indexes, GL_TRIANGLES);
    cullBack(false);
    // 3. Workplane axes.
    if (normal) {
        usePipeline(Pipeline::AxisMesh);
        if (s.workplanePolylinesVertexBuffer.hasContent())
            drawPolylines(b.workplanePolylines, s.workplanePolylinesVertexBuffer.indexes);
    }
    // 4. Polylines, pulled towards the viewer so edges on faces stay visible.
    usePipeline(Pipeline::PolylineMesh);
    if (s.polylinesVertexBuffer.hasContent()) {
        // Opaque lines, selected ones too, blend to just their own colour: unblended, the
        // rasteriser need not read each covered sample back.
        PolylinesLook const look = polylinesLook();
        // Needs no undoing, since the next usePipeline sets blending afresh.
        if (colors.edgeSelectColor.w >= 1 && look.opaque) gl->glDisable(GL_BLEND);
        // With no dashed line in the store, the solid program replaces the one usePipeline has
        // just bound; one dashed vertex is enough to keep the general program for all lines.
        if (!look.dashed) programs.solidPolylineProgram()->bind();
        depthBias(-2, -1);
        depth(Depth::LessEqual);
        drawPolylines(b.polylines, s.polylinesVertexBuffer.indexes);
    }
    // 5. Contours.
    usePipeline(Pipeline::Contour);
    if (s.contourMeshBuffer.hasContent()) {
        cullBack(false);
        // Less-or-equal also lets through a contour at exactly the depth already stored, where a
        // strict test would drop it.
        depth(Depth::LessEqual);
        depthBias(-1, -2);
        drawTriangleRanges(b.contours, s.contourMeshBuffer.indexes, GL_TRIANGLES);
        depthBias(0, 0);
    }
    // 6. Text, over everything drawn so far.
    if (s.textVertexBuffer.hasContent()) {
        usePipeline(Pipeline::Text);
        depth(Depth::Disabled);
        cullBack(false);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, b.texture(glyphAtlas));
        // Sets a uniform of the bound program, so it must follow usePipeline; 0 is the texture
        // unit activated above.
        programs.program(Pipeline::Text)->setUniformValue("glyphAtlas", 0);
        drawStripRanges(b.text, s.textVertexBuffer.indexes);
    }
    // 7. Workplane grid; its depth state and bias stay for the gizmo.
    if (normal) {
        usePipeline(Pipeline::Workplane);
        depth(Depth::LessEqual);
        depthBias(-10, -20);
        if (s.workplanesVertexBuffer.hasContent()) {
            cullBack(false);
            // From behind its plane a face lying in it is a body's far side of the grid:
            // the grid is pushed away from the viewer there, so that the face hides it.
            float3 const normal = s.workplanesVertexBuffer.mesh.front().normal;
            // The normal of the first vertex decides for the whole buffer. With normal (0, 0, 1),
            // a camera direction of (0, 0, 1) gives 1 and counts as from behind, while (0, 0, -1)
            // gives -1 and keeps the pull towards the viewer.
            bool const fromBehind = simd::dot(uniforms.cameraDirection, normal) > 0;
            if (fromBehind) depthBias(10, 20);
            drawStripRanges(b.workplanes, s.workplanesVertexBuffer.indexes);
            if (fromBehind) depthBias(-10, -20);
        }
    }
    // 8. Overlapped triangles (manipulators), over everything; a tool's handles are no part of a thumbnail.
    if (normal && s.overlappedTriangleMeshBuffer.hasContent()) {
        usePipeline(Pipeline::OverlappedTriangle);
        // Without a depth test, back faces could paint over front ones, so culling has to remove
        // them.
        cullBack(true);
        depth(Depth::Disabled);
        drawTriangleRanges(b.overlappedTriangles, s.overlappedTriangleMeshBuffer.indexes, GL_TRIANGLES);
    }
    // 9. Sprites, one multi-draw per texture.
    if (s.symbolsVertexBuffer.hasContent()) {
        usePipeline(Pipeline::Symbols);
        depth(Depth::Disabled);
        cullBack(false);
        gl->glActiveTexture(GL_TEXTURE0);
        programs.program(Pipeline::Symbols)->setUniformValue("spriteTexture", 0);
        gl->glBindVertexArray(b.symbols.vertexArray);
        // The kept-out rectangle in clip coordinates (y up); an empty one keeps nothing out.
        float4 keepOut{1, 1, -1, -1};
        // The size checks keep the divisions below from dividing by zero.
        if (labelKeepOut && !labelKeepOut->isEmpty() && width() > 0 && height() > 0) {
            auto clipX = [&](double x) { return float(2 * x / width() - 1); };
            auto clipY = [&](double y) { return float(1 - 2 * y / height()); };
            // QRectF's right and bottom are left + width and top + height, whereas QRect's are one
            // less.
            QRectF const r(*labelKeepOut);
            // The order is low x, low y, high x, high y, so the rectangle's bottom comes before
            // its top. In a view of 200 by 100, a rectangle from (50, 0) to (100, 50) becomes
            // (-0.5, 0, 0, 1).
            keepOut = {clipX(r.left()), clipY(r.bottom()), clipX(r.right()), clipY(r.top())};
        }
        programs.program(Pipeline::Symbols)->setUniformValue("labelKeepOut", keepOut.x, keepOut.y, keepOut.z, keepOut.w);
        for (auto const& batch : s.spriteBatches) {
            // Value labels belong to the tool at work, not to a thumbnail of the model.
            if (screenshot && batch.textureIndex != 0) continue;
            // Index 0 is the sheet of point markers; the others are labels.
            programs.program(Pipeline::Symbols)->setUniformValue("keepInside", batch.textureIndex != 0 ? 1 : 0);
            // textureIndex is used unchecked, so each batch must name an existing entry of the
            // store's textures.
            gl->glBindTexture(GL_TEXTURE_2D, b.texture(s.textures[std::size_t(batch.textureIndex)]));
            gl->glMultiDrawArrays(GL_TRIANGLE_STRIP, batch.firsts.data(), batch.counts.data(),
                                  GLsizei(batch.firsts.size()));
            ++drawCalls;
        }
    }
    // 10. Axis gizmo, with its own uniforms, in its square.
    if (normal && gizmo) {
        usePipeline(Pipeline::Gizmo);
        cullBack(true);
        depth(Depth::LessEqual);
        Uniforms const gizmoFrame = gizmoUniforms(gizmo->viewMatrices(), uniforms);
        // Overwrites the scene's uniforms in the shared buffer. That is fine for the last pass; a
        // scene pass added after it would have to upload the scene's values again.
        uploadUniforms(gizmoFrame);
        float3 const placement = gizmoPlacement(*gizmo, uniforms);
        programs.program(Pipeline::Gizmo)->setUniformValue("gizmoPlacement", placement.x, placement.y, placement.z);
        if (s.gizmoMeshBuffer.hasContent()) drawTriangleRanges(b.gizmo, s.gizmoMeshBuffer.indexes, GL_TRIANGLES);
    }

    gl->glBindVertexArray(0);
    depthBias(0, 0);
    cullBack(false);
    gl->glDisable(GL_BLEND);
    // Screenshots count here too, as they do for the draw calls.
    ++frames;
    // A screenshot leaves the widget's picture as it was, so it must not mark a changed view as
    // drawn, or the watch would miss that change.
    if (normal) drawnViewState = currentViewState();
    // An animation still running asks for the next frame; the frame that finds it over asks for none.
    if (normal && (parameters.viewMatrixInterpolator || parameters.projectionMatrixInterpolator))
        animationTimer.start();
}

}  // namespace view3d
