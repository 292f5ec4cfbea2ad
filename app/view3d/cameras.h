// The two projection models of the 3D view. Their matrices are used exactly as
// they stand (orthographic depth 0..1, perspective depth -1..1): the engine's
// picking relies on them, so they are not converted to another convention.
#pragma once

#include "engine/base/simd.h"

using simd::float4x4;

class CameraProtocol {
public:
    virtual ~CameraProtocol() = default;
    virtual float aspectRatio() const = 0;
    virtual void setAspectRatio(float aspectRatio) = 0;
    // Computed from the current fields on every call.
    virtual float4x4 projectionMatrix() const = 0;
};

class OrthoCamera final : public CameraProtocol {
public:
    OrthoCamera(float aspectRatio, float nearZ, float farZ, float left, float right, float top, float bottom)
        : nearZ(nearZ), farZ(farZ), left(left), right(right), top(top), bottom(bottom), aspectRatio_(aspectRatio) {}

    float aspectRatio() const override { return aspectRatio_; }
    void setAspectRatio(float a) override { aspectRatio_ = a; }
    float4x4 projectionMatrix() const override;

    float nearZ, farZ, left, right, top, bottom;

private:
    float aspectRatio_;
};

class PerspectiveCamera final : public CameraProtocol {
public:
    PerspectiveCamera(float fovy, float aspectRatio, float nearZ, float farZ)
        : fovy(fovy), nearZ(nearZ), farZ(farZ), aspectRatio_(aspectRatio) {}

    float aspectRatio() const override { return aspectRatio_; }
    void setAspectRatio(float a) override { aspectRatio_ = a; }
    float4x4 projectionMatrix() const override;

    float fovy;  // vertical aperture, radians
    float nearZ, farZ;

private:
    float aspectRatio_;
};
