// The 20 mm cube the face and edge tools work on, with the ids of its faces and
// edges found by where they lie, a fillet made straight in the kernel, and the
// checks that the model is drawn as it stands once a tool is done.
#pragma once

#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/recordingbridge.h"
#include "tests/support/toolfixture.h"
#include "kernel/pk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zp::test {

class FaceToolFixture : public ToolFixture {
protected:
    static constexpr double kSide = 0.02;

    std::shared_ptr<ParasolidBodyElement> addCube(double3 corner = {0, 0, 0}) {
        return addBox(corner, {kSide, kSide, kSide});
    }
    // A 240 x 40 x 10 mm plate with two rows of 4 mm holes; its top face stands for
    // many edges.
    std::shared_ptr<ParasolidBodyElement> addHoledPlate(int holes = 24) {
        std::vector<double> circles;
        for (int i = 0; i < holes; ++i)
            circles.insert(circles.end(), {0.01 + 0.02 * (i % 12), 0.01 + 0.02 * (i / 12), 0.004});
        const double corner[3] = {0, 0, 0}, size[3] = {0.24, 0.02 * ((holes + 11) / 12), 0.01};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_plate(corner, size, holes, circles.data(), &body), 0);
        auto plate = std::make_shared<ParasolidBodyElement>(body);
        addElement(plate);
        return plate;
    }
    // The planar face whose outward normal is the axis, on the side the axis points to.
    static ZephanId face(std::shared_ptr<ParasolidBodyElement> const& body, double3 normal) {
        KernelHold hold;
        ZephanId best;
        double extreme = -1e9;
        for (int f : parasolid::bodyFaces(body->bodyTag)) {
            auto plane = parasolid::getPlanarFaceWorkplane(uint32_t(f));
            if (!plane || simd::dot(plane->normal, normal) < 0.999) continue;
            const double reach = simd::dot(plane->origin, normal);
            if (reach > extreme) {
                extreme = reach;
                best = {ZephanId::Type::Face, body->zephanId.elementId, uint32_t(f)};
            }
        }
        EXPECT_FALSE(best.isZero());
        return best;
    }
    // The straight edge whose both ends satisfy the test.
    template <class Where>
    static ZephanId edge(std::shared_ptr<ParasolidBodyElement> const& body, Where where) {
        KernelHold hold;
        for (int e : parasolid::bodyEdges(body->bodyTag)) {
            auto ends = parasolid::edgeEndPoints(e);
            if (ends.size() == 2 && where(ends[0]) && where(ends[1]))
                return {ZephanId::Type::Edge, body->zephanId.elementId, uint32_t(e)};
        }
        ADD_FAILURE() << "no such edge";
        return {};
    }
    // The top edge along x at y = 0.
    static ZephanId frontTopEdge(std::shared_ptr<ParasolidBodyElement> const& body) {
        const double3 corner = cornerOf(body);
        return edge(body, [corner](double3 p) {
            return std::abs(p.z - corner.z - kSide) < 1e-9 && std::abs(p.y - corner.y) < 1e-9;
        });
    }
    static double3 cornerOf(std::shared_ptr<ParasolidBodyElement> const& body) {
        KernelHold hold;
        double3 low{1e9, 1e9, 1e9};
        for (int e : parasolid::bodyEdges(body->bodyTag))
            for (auto p : parasolid::edgeEndPoints(e))
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        return low;
    }
    // A fillet on one edge, made in the kernel before any tool starts.
    void filletEdge(std::shared_ptr<ParasolidBodyElement> const& body, ZephanId edgeId, double radius) {
        engine().database->perform([&](std::shared_ptr<Database> const&) {
            KernelHold hold;
            EXPECT_FALSE(body->blendOrChamferBody({edgeId}, false, radius, true, true));
        });
        body->generateVertexBuffers(false);
    }
    // A face the fillet made: not planar.
    static ZephanId curvedFace(std::shared_ptr<ParasolidBodyElement> const& body) {
        KernelHold hold;
        for (int f : parasolid::bodyFaces(body->bodyTag))
            if (!parasolid::getPlanarFaceWorkplane(uint32_t(f)))
                return {ZephanId::Type::Face, body->zephanId.elementId, uint32_t(f)};
        ADD_FAILURE() << "no curved face";
        return {};
    }

    void startTool(InputMode mode, InputSubmode subMode = 0) {
        engine().setInputModeAndSubMode(mode, subMode);
        drainMainQueue();
    }
    void select(std::vector<ZephanId> const& ids) {
        engine().selection->clear();
        for (auto const& id : ids) engine().selection->select(id, true);
        // As a click on the model hands the change to the tool.
        if (auto tool = std::dynamic_pointer_cast<InputManagerWithSelection>(engine().inputManager))
            tool->selectionDidUpdate();
        drainMainQueue();
    }
    void type(int64_t id, double value) {
        engine().setValueToUniqueInput(id, value);
        drainMainQueue();
    }
    void pressReturn() {
        engine().confirm();
        drainMainQueue();
    }
    void undo() {
        engine().undo();
        drainMainQueue();
    }
    void redo() {
        engine().redo();
        drainMainQueue();
    }
    std::size_t recorded() const { return engine().undoManager->size(); }

    std::string lastError() const {
        const auto errors = bridge->callsStartingWith("setUIErrorMessage");
        return errors.empty() ? std::string() : errors.back();
    }
    // No preview is left, and the body is drawn from the model with its real bounds.
    void expectDrawnAsModelled(std::shared_ptr<ParasolidBodyElement> const& body, double topZ) const {
        EXPECT_TRUE(bridge->temporary.triangles.empty());
        float highest = -1e9f;
        bool any = false;
        for (auto const& t : bridge->permanent.triangles)
            if (t.zephanId.elementId == body->zephanId.elementId) {
                any = true;
                highest = std::max({highest, t.p0.z, t.p1.z, t.p2.z});
            }
        EXPECT_TRUE(any);
        EXPECT_NEAR(highest, topZ, 1e-6);
    }
    bool previewShows(std::shared_ptr<ParasolidBodyElement> const& body) const {
        return std::any_of(bridge->temporary.triangles.begin(), bridge->temporary.triangles.end(),
                           [&](MeshElementTriangle const& t) { return t.zephanId.elementId == body->zephanId.elementId; });
    }
    bool permanentShows(std::shared_ptr<ParasolidBodyElement> const& body) const {
        return std::any_of(bridge->permanent.triangles.begin(), bridge->permanent.triangles.end(),
                           [&](MeshElementTriangle const& t) { return t.zephanId.elementId == body->zephanId.elementId; });
    }
};

}  // namespace zp::test
