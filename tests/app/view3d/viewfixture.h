// A recording engine, settings in a temporary file and a clock the test moves,
// for the view-parameter, arcball and gizmo tests.
#pragma once

#include "app/services/usersettings.h"
#include "app/view3d/viewparameters.h"
#include "tests/support/recordingenginecalls.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace view3d::test {

inline double fakeNow = 1000;
inline double fakeClock() { return fakeNow; }

class ViewFixture : public ::testing::Test {
protected:
    ViewFixture() { fakeNow = 1000; }

    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    zp::test::RecordingEngineCalls engine;

    ViewParameters makeParameters() { return ViewParameters(engine, settings, fakeClock); }
};

// Where a world point lands in NDC under the given matrices.
inline simd::float3 ndc(const simd::float4x4& pvm, simd::float3 p) {
    const simd::float4 h = pvm * simd::float4(p, 1);
    return h.xyz() / h.w;
}

}  // namespace view3d::test
