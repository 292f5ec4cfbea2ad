/*
 * Collects the name constants of the TypeParseTraits specializations listed below and checks that
 * no two are equal, then pins the one string that two arc types could both plausibly claim.
 */
#include "engine/typeparsetraits.h"

#include "engine/curvedocumentregistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

using namespace zp;

// Every stored type has its own name; a registry could not tell two classes apart otherwise.
TEST(TypeParseTraits, NamesAreUniqueAcrossTheWholeTable) {
    // The list is written by hand, so a new specialization is covered only once it is added here
    // and both counts below are raised.
    const std::string_view names[] = {
        TypeParseTraits<Polyline2D>::name,        TypeParseTraits<Circle2D>::name,
        TypeParseTraits<Arc2D>::name,             TypeParseTraits<Nurbs2D>::name,
        TypeParseTraits<Ellipse2D>::name,         TypeParseTraits<EllipticalArc2D>::name,
        TypeParseTraits<Segment2D>::name,         TypeParseTraits<QuadraticBezier2D>::name,
        TypeParseTraits<CubicBezier2D>::name,     TypeParseTraits<NurbsStandardForm>::name,
        TypeParseTraits<ZephanId>::name,          TypeParseTraits<double2>::name,
        TypeParseTraits<SketchElement>::name,     TypeParseTraits<ParasolidBodyElement>::name,
        TypeParseTraits<MeshElement>::name,       TypeParseTraits<PlaneElement>::name,
        TypeParseTraits<VisibilityDocument>::name, TypeParseTraits<Workplane>::name,
        TypeParseTraits<double4x4>::name,         TypeParseTraits<double4>::name,
        TypeParseTraits<float4x4>::name,          TypeParseTraits<float4>::name,
        TypeParseTraits<float3>::name,            TypeParseTraits<std::vector<BaseTriangle<float3>>>::name,
        TypeParseTraits<UnitsConfiguration>::name, TypeParseTraits<DatabasePropertyConfiguration>::name,
        TypeParseTraits<DatabasePropertyCurrentView>::name,
    };
    // Guards the literal 27 used in the next check: adding a 28th entry fails here first, even if
    // its name is unique.
    EXPECT_EQ(std::size(names), 27u);
    // The set drops equal strings, so one shared name among the 27 would leave 26. The failure
    // shows the count, not which names clash.
    EXPECT_EQ(std::set<std::string_view>(std::begin(names), std::end(names)).size(), 27u);
    // "arc" belongs to the circular arc alone.
    EXPECT_EQ(TypeParseTraits<Arc2D>::name, "arc");
    // Uniqueness alone would still pass if the two arc types swapped names.
    EXPECT_NE(TypeParseTraits<EllipticalArc2D>::name, "arc");
}
