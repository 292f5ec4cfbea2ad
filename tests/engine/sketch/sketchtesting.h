// Shared fixture of the sketch and plane element tests: the engine with flattening
// tolerances set and a bridge that formats numbers plainly, so texts can be compared.
#pragma once

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/sketchelement.h"
#include "tests/support/enginefixture.h"

#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

namespace zp::test {

class FormattingBridge : public RecordingBridge {
public:
    std::string formatLength(double value, int32_t) override { return plain(value) + " mm"; }
    std::string formatAngle(double value, int32_t) override { return plain(value) + " deg"; }

private:
    static std::string plain(double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6g", value);
        return text;
    }
};

class SketchFixture : public EngineFixture {
protected:
    SketchFixture() { bridge = std::make_shared<FormattingBridge>(); }
    void SetUp() override {
        EngineFixture::SetUp();
        ZephanConfiguration configuration;
        configuration.maxMeshAngleError = std::numbers::pi / 30;
        configuration.maxMeshChordalError = 0.0001;
        configuration.sketchColor = {1, 0, 0, 1};
        configuration.sketchConstructionLineColor = {0, 1, 0, 1};
        configuration.contourColor = {0, 0, 1, 0.5f};
        configuration.planeColor = {0.5f, 0.5f, 0, 1};
        configuration.lineWidth = 2;
        engine().setConfiguration(configuration);
        engine().projectionViewModelMatrix = float4x4::identity();
    }

    // A sketch on the world XY plane.
    static std::shared_ptr<SketchElement> newSketch() {
        return makeSketchElement(std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}));
    }
    // A curve with its id completed by the sketch and added to it.
    template <class Curve, class... Args>
    static std::shared_ptr<Curve> add(SketchElement& sketch, Args&&... args) {
        auto curve = std::make_shared<Curve>(std::forward<Args>(args)...);
        sketch.addGeometry(sketch.assignId(curve));
        return curve;
    }
};

}  // namespace zp::test
