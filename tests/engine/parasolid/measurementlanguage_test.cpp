// The measurement readouts in the user's language, from the program's own catalogue.
// The process's text table is switched to German here, so this runs in a program of
// its own.
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidmeasurement.h"
#include "kernel/pk.h"
#include "tests/support/enginefixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zp {
namespace {

// Every value shows as "#", so that the captions around it can be compared.
class ValueMarkBridge : public test::RecordingBridge {
public:
    std::string formatLength(double, int32_t) override { return "#"; }
    std::string formatArea(double, int32_t) override { return "#"; }
    std::string formatAngle(double, int32_t) override { return "#"; }
};

// Set-up swaps in the marking bridge, restarts the measuring side and then loads the German texts.
// Tear-down restarts it again while the base fixture's engine is still up.
class ReadoutLanguage : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().bridge = std::make_shared<ValueMarkBridge>();
        engine().parasolid.restart();
        Localization::LocalizationManager::shared()->loadMessages("de_DE", MORVEL_RESOURCES_DIR "/zephan.xcstrings");
    }
    void TearDown() override {
        engine().parasolid.restart();
        EngineFixture::TearDown();
    }
    static std::vector<int> faces(int body) {
        int n = 0;
        int* tags = nullptr;
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, &tags), 0);
        // The kernel hands over an array that the caller must free, so the tags are copied out
        // first. If the call fails and leaves n at 0, the result is an empty list.
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    }
    static int surfaceClass(int face) {
        int surf = 0, cls = 0;
        // The class is asked of the surface beneath the face, since that is what tells a cylinder
        // from a plane.
        EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        EXPECT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        return cls;
    }
    // A missing readout becomes "none", which matches no expected text, so the test fails with a
    // readable difference instead of reading an empty optional.
    static std::string text(std::optional<GeometryInfo> const& info) { return info ? info->info : "none"; }
};

TEST_F(ReadoutLanguage, FaceAndEdgeReadoutsAreInTheUsersLanguage) {
    // The hole's first two numbers, 0.05 and 0.04, are half the plate's 0.1 and 0.08, which puts
    // it in the middle.
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01}, hole[3] = {0.05, 0.04, 0.02};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &plate), 0);
    int planar = 0, bore = 0;
    // The last face that is not a cylinder ends up in planar. Which one it is does not matter, as
    // the value itself shows as "#".
    for (int face : faces(plate)) (surfaceClass(face) == pkx::cls::cyl ? bore : planar) = face;
    const double centre[3] = {0.3, 0, 0};
    int ball = 0;
    ASSERT_EQ(PKX_BODY_create_sphere(centre, 0.01, &ball), 0);
    // Tag 0 means not found. The ball must have exactly one face, because front() is taken from
    // its list below.
    ASSERT_TRUE(planar && bore && faces(ball).size() == 1);

    EXPECT_EQ(text(parasolid::measureFace(planar)), "Ebene Fläche: Flächeninhalt #");
    EXPECT_EQ(text(parasolid::measureFace(faces(ball).front())), "Flächeninhalt #");
    EXPECT_EQ(text(parasolid::measureFace(bore)), "Zylinderfläche: Radius #");
    int n = 0;
    int* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(plate, &n, &edges), 0);
    std::vector<std::string> edgeTexts;
    // Edges of different shapes may read differently, so the texts are collected and one exact
    // length caption among them is enough.
    for (int i = 0; i < n; ++i) edgeTexts.push_back(text(parasolid::measureEdge(edges[i])));
    PK_MEMORY_free(edges);
    EXPECT_NE(std::find(edgeTexts.begin(), edgeTexts.end(), "Länge: #"), edgeTexts.end()) << "as the length readout";
}

}  // namespace
}  // namespace zp
