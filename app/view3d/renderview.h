// The OpenGL 3.3 core view that draws the vertex-buffer store: ten programs,
// frames in a fixed order of passes, drawn on demand (a store change, a view
// change, a resize, a running animation), and the thumbnail screenshot.
#pragma once

#include "app/view3d/frameuniforms.h"
#include "app/view3d/glshaderprograms.h"
#include "app/view3d/glvertexbuffers.h"
#include "app/view3d/screenshotreadback.h"
#include "app/view3d/vertexbufferstore.h"

#include <QOpenGLWidget>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QOpenGLFunctions_3_3_Core;

namespace view3d {

class RenderView : public QOpenGLWidget {
public:
    // glyphAtlasPath: the text atlas image; the program cannot draw text without it.
    RenderView(VertexBufferStore& store, ViewParameters& parameters, QString glyphAtlasPath,
               QWidget* parent = nullptr);
    ~RenderView() override;

    // 3.3 core, 4 samples, 24-bit depth.
    static QSurfaceFormat surfaceFormat();

    void setGizmo(Gizmo* gizmo);
    void setSelectionColors(std::function<SelectionColors()> source);
    void setBackgroundColor(float4 color);
    void setSafeArea(ViewRect rect);
    ViewRect safeArea() const;
    // A part of the view that a panel over it covers, in the view's points: value
    // labels that would fall under it are drawn below it instead.
    void setLabelKeepOut(std::optional<QRect> rect);
    std::optional<QRect> labelKeepOutArea() const { return labelKeepOut; }

    // Draws a screenshot frame (transparent, no workplane, no gizmo) at once and
    // writes it 150 pixels high as a PNG; a failed write leaves an old file whole.
    bool saveScreenshot(QString const& path);
    // The same frame, drawn at once; its read-back and the file's write finish later,
    // off the main thread's way. The future (invalid when nothing could be drawn)
    // holds whether the file was written.
    std::shared_future<bool> startScreenshot(QString const& path);
    // Waits for the screenshots started and not yet written.
    void finishScreenshots();
    // Told on the main thread of each screenshot file written.
    void setScreenshotWritten(std::function<void(QString const&)> observer);
    bool screenshotsWritten() const { return readback->idle(); }
    // Lets go of the store and draws no more: the view only finishes its screenshots.
    void retire();
    bool retired() const { return isRetired; }

    // --- what tests and benchmarks read ------------------------------------------------------
    int framesDrawn() const { return frames; }
    int lastFrameDrawCalls() const { return drawCalls; }
    bool programsReady() const { return programsBuilt; }
    // The texts of the value labels the next frame draws, in the store's order.
    QStringList labelsShown() const;
    ShaderPrograms const& shaderPrograms() const { return programs; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void drawFrame(bool screenshot, QSize pixelSize, GLuint framebuffer);
    void usePipeline(Pipeline pipeline);
    void uploadUniforms(Uniforms const& uniforms);
    void drawTriangleRanges(GlVertexBuffer const& gpu, std::vector<VertexBufferIndexes> const& ranges, GLenum mode);
    void drawPolylines(GlVertexBuffer const& gpu, std::vector<VertexBufferIndexes> const& ranges);
    void drawStripRanges(GlVertexBuffer const& gpu, std::vector<VertexBufferIndexes> const& ranges);
    void releaseGl();
    // Whether every polyline of the store is opaque, and whether any is dashed;
    // looked at again when its lines change.
    struct PolylinesLook {
        bool opaque = true;
        bool dashed = false;
    };
    PolylinesLook polylinesLook();
    // What a frame shows of the view parameters; a change asks for a frame.
    struct ViewState {
        float4x4 view, projection, model;
        bool animating = false;
        ShadingUniforms shading;
        bool operator==(ViewState const& other) const;
    };
    ViewState currentViewState() const;

    VertexBufferStore& store;
    ViewParameters& parameters;
    QString glyphAtlasPath;
    QImage glyphAtlas;
    Gizmo* gizmo = nullptr;
    std::function<SelectionColors()> selectionColors;
    float4 backgroundColor{1, 1, 1, 1};
    std::optional<ViewRect> safeAreaRect;
    std::optional<QRect> labelKeepOut;

    QOpenGLFunctions_3_3_Core* gl = nullptr;
    ShaderPrograms programs;
    std::unique_ptr<GlVertexBuffers> buffers;
    GLuint uniformsBuffer = 0;
    GLuint shadingBuffer = 0;
    bool programsBuilt = false;
    QTimer animationTimer;
    QTimer viewWatch;
    ViewState drawnViewState;
    int frames = 0;
    int drawCalls = 0;
    std::function<void(QString const&)> screenshotWritten;
    std::unique_ptr<ScreenshotReadback> readback;
    bool isRetired = false;
    uint64_t linesLookGeneration = 0;
    std::size_t linesLookCount = 0;
    PolylinesLook linesLook;
};

// Hides a widget now and deletes it once the 3D views inside it have written their
// screenshots (retired meanwhile), so a close does not wait for the read-back.
void deleteWhenScreenshotsWritten(QWidget* widget);

}  // namespace view3d
