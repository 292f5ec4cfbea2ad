// The engine on the real kernel with a document to work on, for tests of the
// tools: bodies and sketches built in the document, pointer events on a fixed
// orthographic camera looking down the z axis, and a switch that makes the next
// kernel call fail.
#pragma once

#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/touchevent.h"
#include "tests/support/kernelenginefixture.h"

#include <memory>
#include <string>
#include <vector>

namespace zp::test {

class ToolFixture : public KernelEngineFixture {
protected:
    void SetUp() override;

    // --- the document (each element added visible and drawn) -----------------------
    std::shared_ptr<ParasolidBodyElement> addBox(double3 corner, double3 size);
    std::shared_ptr<ParasolidBodyElement> addCylinder(double3 base, double3 axis, double radius, double height);
    // An L-shaped block standing on corner: a size x size x size cube with the
    // quarter x > size/2, z > size/2 cut away.
    std::shared_ptr<ParasolidBodyElement> addLBlock(double3 corner, double size);
    // A box pocketed from its top, the pocket leaving a rim `rim` wide and a floor `floor` thick.
    std::shared_ptr<ParasolidBodyElement> addPocketedBox(double3 corner, double3 size, double rim, double floor);
    // A sketch on the plane z = height holding a rectangle and, apart from it, a circle;
    // its contours are built.
    struct RectangleAndCircle {
        std::shared_ptr<SketchElement> sketch;
        ZephanId rectangle;  // contour ids
        ZephanId circle;
        std::vector<ZephanId> rectangleSides;  // curve ids
        ZephanId circleCurve;
    };
    RectangleAndCircle addRectangleAndCircleSketch(double height, double2 rectangleMin, double2 rectangleMax,
                                                   double2 circleCentre, double circleRadius);
    std::shared_ptr<PlaneElement> addPlane(Workplane const& plane);
    void addElement(std::shared_ptr<Element> const& element);
    std::shared_ptr<Database> document() const;

    // --- input ----------------------------------------------------------------------
    // The camera every event carries: orthographic, looking down -z, one world unit
    // per clip unit, so picking tolerances are not scaled by depth.
    static float4x4 camera();
    // A pointer ray coming down the z axis at (x, y) from above everything.
    static TouchEvent downAt(double x, double y, TouchEvent::KeyModifier modifiers = 0,
                             TouchEvent::Source source = TouchEvent::Source::Pointer);
    static constexpr double kPickTolerance = 1e-4;
    // The desktop pointer's way into the engine at (x, y): the pointer moves there and its
    // hover pick lands, then the click.
    void hoverAt(double x, double y, TouchEvent::KeyModifier modifiers = 0);
    void clickAt(double x, double y, TouchEvent::KeyModifier modifiers = 0);

    // --- the kernel -----------------------------------------------------------------
    static void failNextKernelCall();
    static std::vector<int> partitionBodies();
    static double volume(int body);
    static double3 centre(int body);  // of mass
    static int faceCount(int body);
    // The last error line the tool showed, as the bridge recorded the call; empty when none.
    std::string lastErrorCall() const;
};

// Tools run queries first, so a failure is aimed at the kernel call that edits;
// one that never came is disarmed when this goes.
class AimedFailure {
public:
    explicit AimedFailure(const char* function);
    ~AimedFailure();
    AimedFailure(const AimedFailure&) = delete;
    AimedFailure& operator=(const AimedFailure&) = delete;
};

}  // namespace zp::test
