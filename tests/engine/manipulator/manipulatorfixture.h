// An engine with a recording bridge, the generated handle meshes as its resources
// and a fixed top-down orthographic camera on a 1000 x 1000 viewport.
#pragma once

#include "tests/support/enginefixture.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace zp::test {

// Also writes down what handles tell the interface: keypad requests, floated fields, lengths.
class ManipulatorBridge : public RecordingBridge {
public:
    void showKeypad(int64_t fieldId) override { calls.push_back("showKeypad " + std::to_string(fieldId)); }
    void setPositionToUniqueInput(int64_t fieldId, float3 const& p) override {
        calls.push_back(fmt::format("setPositionToUniqueInput {} {:.6f} {:.6f} {:.6f}", fieldId, p.x, p.y, p.z));
    }
    std::string formatLength(double value, int32_t) override { return fmt::format("{:.2f}", value); }
};

class ManipulatorFixture : public EngineFixture {
protected:
    void SetUp() override {
        bridge = recorder;
        EngineFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
        engine().setViewPort({1000, 1000});
        setHalfWidth(0.5);
    }

    // Top-down orthographic view of [-halfWidth, halfWidth] in x and y (metres).
    void setHalfWidth(float halfWidth) {
        float4x4 projection = float4x4::identity();
        projection[0].x = projection[1].y = 1.0f / halfWidth;
        projection[2].z = -0.1f;
        engine().setProjectionViewModelMatrix(projection, float4x4::identity(), float4x4::identity());
    }

    // A pointer ray straight down through (x, y), with a tolerance of the given screen pixels.
    TouchEvent pointerAt(double x, double y, double tolerancePixels = 3) const {
        TouchEvent e;
        e.rayOrigin = {x, y, 10};
        e.rayDirection = {0, 0, -1};
        e.pickTolerance = tolerancePixels * double(engine().worldUnitPerPixel({0, 0, 0}));
        e.cameraMatrix = engine().projectionViewModelMatrix;
        return e;
    }

    std::shared_ptr<ManipulatorBridge> recorder = std::make_shared<ManipulatorBridge>();
};

}  // namespace zp::test
