// Assembling each program from the shared record declarations and its own
// vertex and fragment source, and binding its uniform blocks.
#include "app/view3d/glshaderprograms.h"

#include "engine/base/log.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace view3d {

namespace {

// Builds the OpenGL program of each pipeline from embedded resources. ShaderPrograms::build joins
// a common header, optional defines and the pipeline's own source, links the result and ties its
// uniform blocks to fixed binding points. Table rows are looked up by the numeric value of
// Pipeline, and programs are stored under the same index, so the row order must match the enum.
// The first failure stops the build and leaves its reason in error.
constexpr std::array<PipelineDescription, kPipelineCount> kPipelines{{
    {"triangleVertexShader", "triangleFragmentShader", "triangle", false},
    {"transparentTriangleVertexShader", "transparentTriangleFragmentShader", "transparenttriangle", true},
    {"overlappedVertexShader", "overlappedFragmentShader", "overlapped", false},
    {"polylineMeshVertexShader", "polylineMeshFragmentShader", "polylinemesh", true},
    {"axisMeshVertexShader", "axisMeshFragmentShader", "axismesh", true},
    {"gizmoVertexShader", "gizmoFragmentShader", "gizmo", false},
    {"workplaneVertexShader", "workplaneFragmentShader", "workplane", true},
    {"symbolVertexShader", "symbolFragmentShader", "symbol", true},
    {"textVertexShader", "textFragmentShader", "text", true},
    {"contourVertexShader", "contourFragmentShader", "contour", true},
}};

// An unreadable file gives an empty array, which make reports as a missing source.
QByteArray resource(QString const& name) {
    QFile file(QStringLiteral(":/view3d/shaders/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

PipelineDescription const& describe(Pipeline pipeline) { return kPipelines[std::size_t(pipeline)]; }

bool ShaderPrograms::build() {
    // GLSL requires the version directive before everything else, so it opens the header and the
    // defines follow it. The single shader files must not carry a version line of their own.
    QByteArray const header = QByteArrayLiteral("#version 330 core\n") + resource(QStringLiteral("gpurecords.glsl"));
    // An OpenGL context must be current on this thread, since its functions are used without a
    // check.
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    auto make = [&](PipelineDescription const& description, QByteArray const& defines) {
        QString const base = QString::fromLatin1(description.sourceName);
        QByteArray const vertex = resource(base + QStringLiteral(".vert"));
        QByteArray const fragment = resource(base + QStringLiteral(".frag"));
        auto program = std::make_unique<QOpenGLShaderProgram>();
        // Evaluation stops at the first failing step, so linking is tried only once both stages
        // have compiled.
        bool ok = !vertex.isEmpty() && !fragment.isEmpty() &&
                  program->addShaderFromSourceCode(QOpenGLShader::Vertex, header + defines + vertex) &&
                  program->addShaderFromSourceCode(QOpenGLShader::Fragment, header + defines + fragment) &&
                  program->link();
        if (!ok) {
            QString log = program->log();
            if (vertex.isEmpty() || fragment.isEmpty()) log = QStringLiteral("missing source of ") + base;
            error = std::string(description.vertexFunction) + ": " + log.toStdString();
            ::zp::logLine(::zp::LogLayer::app, "Unable to compile render pipeline state: " + error);
            return std::unique_ptr<QOpenGLShaderProgram>{};
        }
        GLuint const id = program->programId();
        for (auto [name, binding] : {std::pair{"Uniforms", kUniformsBinding}, std::pair{"ShadingUniforms", kShadingBinding}}) {
            GLuint const block = gl->glGetUniformBlockIndex(id, name);
            // A block the program does not use has no index and is skipped. GLSL 3.30 cannot fix
            // the binding in the source, so it is set here, after linking, because linking resets
            // it.
            if (block != GL_INVALID_INDEX) gl->glUniformBlockBinding(id, block, binding);
        }
        return program;
    };
    for (int i = 0; i < kPipelineCount; ++i) {
        auto const& description = kPipelines[std::size_t(i)];
        auto program = make(description, {});
        if (!program) return false;
        programs[std::size_t(i)] = std::move(program);
        // The polyline source is compiled a second time with SOLID_LINES defined. This variant has
        // no row in the table and is kept in solidLines; its failure also fails the build.
        if (Pipeline(i) == Pipeline::PolylineMesh) {
            solidLines = make(description, QByteArrayLiteral("#define SOLID_LINES\n"));
            if (!solidLines) return false;
        }
    }
    return true;
}

}  // namespace view3d
