// The ten GLSL programs of the 3D view, built once per GL context from the
// sources compiled into the program's resources.
#pragma once

#include <QOpenGLShaderProgram>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace view3d {

enum class Pipeline : int {
    Triangle,
    TransparentTriangle,
    OverlappedTriangle,
    PolylineMesh,
    AxisMesh,
    Gizmo,
    Workplane,
    Symbols,
    Text,
    Contour,
};
constexpr int kPipelineCount = 10;

struct PipelineDescription {
    char const* vertexFunction;
    char const* fragmentFunction;
    char const* sourceName;  // shaders/<name>.vert and .frag
    bool blending;
};
PipelineDescription const& describe(Pipeline pipeline);

class ShaderPrograms {
public:
    // Builds every program in table order; the first that fails prints
    // "Unable to compile render pipeline state: " with its log, and the rest are not made.
    bool build();
    // None when the program was not made.
    QOpenGLShaderProgram* program(Pipeline pipeline) const { return programs[std::size_t(pipeline)].get(); }
    // The polyline program without dashes: with no fragment ever discarded, the
    // rasteriser may test depth before shading. Made with the polyline program.
    QOpenGLShaderProgram* solidPolylineProgram() const { return solidLines.get(); }
    std::string const& lastError() const { return error; }

    // The uniform block bindings every program uses.
    static constexpr unsigned kUniformsBinding = 0;
    static constexpr unsigned kShadingBinding = 1;

private:
    std::array<std::unique_ptr<QOpenGLShaderProgram>, kPipelineCount> programs;
    std::unique_ptr<QOpenGLShaderProgram> solidLines;
    std::string error;
};

}  // namespace view3d
