/*
 * Draws small scenes through the real OpenGL view and judges them by the colour of single pixels.
 * A test fills the store between a begin and an end call, asks the fixture for a frame and samples
 * the image at scene coordinates, so the points have to lie well inside the shapes they probe. The
 * first test draws nothing: it compares the context and the uniform block layout of the shader
 * programs with the CPU struct. The view, the store and the camera parameters come from the
 * fixture.
 */
#include "tests/app/view3d/renderfixture.h"

#include <QElapsedTimer>
#include <QOpenGLExtraFunctions>
#include <QTemporaryDir>

#include <map>

using namespace view3d;
using namespace view3d::test;

namespace {

using RenderView3D = RenderFixture;

// A channel wins when it leads both others by more than 60, so blended pixels still classify:
// (128, 128, 255) is 'b'. A smaller lead gives '-', as (200, 150, 0) does with red just 50 ahead
// of green, and so do black, white and grey.
char dominant(QColor c) {
    if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) return 'r';
    if (c.green() > c.red() + 60 && c.green() > c.blue() + 60) return 'g';
    if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60) return 'b';
    return '-';
}

TEST_F(RenderView3D, CoreContextWithFourSamplesAndTenProgramsWhoseUniformsMatchTheCpuRecord) {
    view->makeCurrent();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    ASSERT_NE(context, nullptr);
    // Pairs compare the major version first, so 3.3 and any 4.x pass while 3.2 fails.
    EXPECT_GE(context->format().version(), qMakePair(3, 3));
    EXPECT_EQ(context->format().profile(), QSurfaceFormat::CoreProfile);
    auto* gl = context->extraFunctions();
    // GL_SAMPLES describes the bound framebuffer, and the view renders into a framebuffer object
    // of its own, so that one has to be bound before the query.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
    GLint samples = 0;
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);

    ASSERT_TRUE(view->programsReady()) << view->shaderPrograms().lastError();
    // Byte offsets inside the block. Four 4x4 float matrices take 64 bytes each, which puts
    // cameraPosition at 4 * 64 = 256. A member moved on one side alone would make the shaders read
    // the wrong bytes without any GL error.
    std::map<std::string, GLint> const expected{
        {"Uniforms.projectionMatrix", 0},           {"Uniforms.modelMatrix", 64},
        {"Uniforms.viewMatrix", 128},               {"Uniforms.projectionViewModelMatrix", 192},
        {"Uniforms.cameraPosition", 256},           {"Uniforms.cameraDirection", 272},
        {"Uniforms.scale", 288},                    {"Uniforms.viewport", 296},
        {"Uniforms.contourHighlightColor", 304},    {"Uniforms.bodySelectColor", 320},
        {"Uniforms.edgeSelectColor", 336},          {"Uniforms.contourSelectColor", 352},
        {"Uniforms.safeareaRect", 368},
    };
    for (int p = 0; p < kPipelineCount; ++p) {
        auto* program = view->shaderPrograms().program(Pipeline(p));
        ASSERT_NE(program, nullptr) << describe(Pipeline(p)).vertexFunction;
        GLuint const id = program->programId();
        GLuint const block = gl->glGetUniformBlockIndex(id, "Uniforms");
        ASSERT_NE(block, GL_INVALID_INDEX) << describe(Pipeline(p)).vertexFunction;
        GLint size = 0;
        gl->glGetActiveUniformBlockiv(id, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        // The size also catches a member added at the end of one side, which the listed offsets
        // would not show.
        EXPECT_EQ(size, GLint(sizeof(Uniforms)));
        for (auto const& [name, offset] : expected) {
            GLuint index = GL_INVALID_INDEX;
            char const* names[] = {name.c_str()};
            gl->glGetUniformIndices(id, 1, names, &index);
            if (index == GL_INVALID_INDEX) continue;  // not used by this program
            GLint actual = -1;
            gl->glGetActiveUniformsiv(id, 1, &index, GL_UNIFORM_OFFSET, &actual);
            EXPECT_EQ(actual, offset) << name;
        }
    }
    view->doneCurrent();
}

TEST_F(RenderView3D, TrianglesTransparencyOverlapAndEdges) {
    std::vector<zp::MeshElementTriangle> red{quad(0, -1.5f, -1, -0.5f, 1, 0, {1, 0, 0, 1}, {4, 1, 1}),
                                             quad(1, -1.5f, -1, -0.5f, 1, 0, {1, 0, 0, 1}, {4, 1, 1})};
    float3 const n{0, 0, 1};
    // The first blue triangle lies on the red quad at the same depth, z = 0; the second stands to
    // the right of it with nothing in front.
    std::vector<zp::TransparentMeshElementTriangle> blue{
        {{-1.5f, -1, 0}, n, {-0.5f, -1, 0}, n, {-0.5f, 1, 0}, n, {0, 0, 1, 0.5f}, {4, 2, 1}},
        {{0.5f, -1, 0}, n, {1.5f, -1, 0}, n, {1.5f, 1, 0}, n, {0, 0, 1, 0.5f}, {4, 2, 2}}};
    // Green lies behind the red quad and is drawn over everything.
    std::vector<zp::OverlappedMeshTriangle> green{
        {{-1.2f, 0.2f, -1}, n, {-0.8f, 0.2f, -1}, n, {-0.8f, 0.6f, -1}, n, {0, 1, 0, 1}, {4, 3, 1}}};
    store->beginUpdatingBuffers();
    store->triangleVertices(red);
    store->transparentTriangleVertices(blue);
    store->overlappedTriangleVertices(green);
    // An edge lying exactly on the red face.
    store->polyline(3, {0, 0, 0, 1}, 0, {3, 1, 1}, std::vector<float3>{{-1.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}});
    store->endUpdatingBuffers();
    QImage const image = frame(QStringLiteral("triangles"));

    // At x = -0.7 the slanted side of the first blue triangle is at y = -1 + 2 * 0.8 = 0.6, so
    // this point is inside it, and red here means the blue was hidden rather than missed.
    EXPECT_EQ(dominant(at(image, -0.7f, -0.8f)), 'r') << "opaque red hides the transparent blue at its place";
    EXPECT_EQ(dominant(at(image, 1.3f, -0.8f)), 'b') << "transparent blue shows where nothing covers it";
    EXPECT_EQ(dominant(at(image, -0.85f, 0.25f)), 'g') << "an overlapped triangle behind still shows";
    QColor const edge = at(image, -1.0f, -0.5f);
    // The edge is black, so both channels must be low. The face winning at equal depth would leave
    // red high, and a light background would leave green high.
    EXPECT_LT(edge.red(), 80) << "the edge on the face stays visible";
    EXPECT_LT(edge.green(), 80);
}

TEST_F(RenderView3D, HoveredAndSelectedFacesTakeTheirColours) {
    view->setSelectionColors([] {
        SelectionColors c;
        // Blue and green differ from the red faces and the black line, so a pixel tells which mark
        // colour was applied.
        c.bodySelectColor = {0, 0, 1, 1};
        c.edgeSelectColor = {0, 1, 0, 1};
        return c;
    });
    std::vector<zp::MeshElementTriangle> faces;
    // The outer loop runs over the halves, so the two triangles of a face are not neighbours in
    // the list and the mark has to reach both through their id.
    for (int half : {0, 1}) {
        faces.push_back(quad(half, -1.8f, -1, -0.8f, 1, 0, {1, 0, 0, 1}, {4, 1, 1}));
        faces.push_back(quad(half, -0.5f, -1, 0.5f, 1, 0, {1, 0, 0, 1}, {4, 2, 1}));
        faces.push_back(quad(half, 0.8f, -1, 1.8f, 1, 0, {1, 0, 0, 1}, {4, 3, 1}));
    }
    store->beginUpdatingBuffers();
    store->triangleVertices(faces);
    // The edge runs at y = -1.2, below the faces that end at y = -1, so its sample cannot pick up
    // a face.
    store->polyline(4, {0, 0, 0, 1}, 0, {3, 3, 1}, std::vector<float3>{{0.8f, -1.2f, 0.1f}, {1.8f, -1.2f, 0.1f}});
    store->endUpdatingBuffers();
    // The id {6, 3, 0} stands for the whole of body 3, so it marks both the face {4, 3, 1} and the
    // edge {3, 3, 1}.
    store->select({{6, 3, 0}});
    store->highlight({{4, 2, 1}});
    QImage const image = frame(QStringLiteral("marks"));

    EXPECT_EQ(dominant(at(image, -1.3f, 0)), 'r') << "unmarked";
    QColor const hovered = at(image, 0, 0);
    // Hover is a mix: without a mark blue would stay low, and a full replacement would lose the
    // red.
    EXPECT_GT(hovered.blue(), 80) << "hover leans to the selection colour";
    EXPECT_GT(hovered.red(), 80);
    EXPECT_EQ(dominant(at(image, 1.3f, 0)), 'b') << "selected face";
    EXPECT_EQ(dominant(at(image, 1.3f, -1.2f)), 'g') << "selected edge of the selected body";

    // The new list replaces the old one, so an empty list takes the hover off and the face shows
    // its own red again.
    store->highlight({});
    EXPECT_EQ(dominant(at(frame(QStringLiteral("marks-cleared")), 0, 0)), 'r');
}

// Dashes are 4 mm on, 4 mm off along a construction line; the camera is zoomed in so
// they span tens of pixels. The temporary line changes style at the same vertex count,
// so a frame that judged the lines by their count alone would draw the old style.
TEST_F(RenderView3D, ConstructionLinesAreDashedAndOtherLinesWhole) {
    float4x4 projection = float4x4::identity();
    // The last row stays that of the identity, so w is 1 and the projection is orthographic: x =
    // 0.01 lands at the right border and z = 0 at depth 0.5.
    projection[0].x = 1.0f / 0.01f;  // x in [-0.01, 0.01]
    projection[1].y = 1.0f / 0.0075f;  // y in [-0.0075, 0.0075]
    projection[2].z = -0.05f;
    projection[3].z = 0.5f;
    parameters->projectionMatrix = projection;
    // Uses the ranges of the projection above. Rows count from the top, so y is flipped; x =
    // -0.004 gives 0.006 / 0.02 = 0.3 of the width.
    auto dark = [](QImage const& image, float x, float y) {
        int const column = int((x + 0.01f) / 0.02f * float(image.width()));
        int const row = int((0.0075f - y) / 0.015f * float(image.height()));
        return image.pixelColor(column, row).lightness() < 80;
    };
    std::vector<float3> const solid{{-0.01f, -0.002f, 0}, {0.01f, -0.002f, 0}};
    std::vector<float3> const upper{{-0.01f, 0.002f, 0}, {0.01f, 0.002f, 0}};
    store->beginUpdatingBuffers();
    store->polyline(3, {0, 0, 0, 1}, 0, {3, 1, 1}, solid);
    store->endUpdatingBuffers();

    struct Case {
        uint8_t upperStyle;
        char const* name;
    };
    // Returning to solid checks the change of style in both directions.
    for (Case const c : {Case{0, "solid"}, Case{1, "dashed"}, Case{0, "solid-again"}}) {
        // A temporary update replaces the previous temporary line and keeps the permanent one,
        // which is why the lower line is sent once, before the loop.
        store->beginUpdatingTemporaryBuffers();
        store->temporaryPolyline(3, {0, 0, 0, 1}, c.upperStyle, {3, 2, 1}, upper);
        store->endUpdatingTemporaryBuffers();
        QImage const image = frame(QStringLiteral("lines-") + QLatin1String(c.name));
        // Dashing starts at x = -0.01, so the first dash ends at -0.006, the gap at -0.002 and the
        // second dash at 0.002. The three samples are the middles of dash, gap and dash.
        for (float x : {-0.008f, -0.004f, 0.0f})
            EXPECT_TRUE(dark(image, x, -0.002f)) << c.name << ": the permanent line is whole at x " << x;
        EXPECT_TRUE(dark(image, -0.008f, 0.002f)) << c.name << ": the first dash";
        EXPECT_TRUE(dark(image, 0.0f, 0.002f)) << c.name << ": the second dash";
        // Of the samples, this is the one that tells the two styles apart.
        EXPECT_EQ(dark(image, -0.004f, 0.002f), c.upperStyle == 0) << c.name << ": the first gap";
    }
}

}  // namespace
