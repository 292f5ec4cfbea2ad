// The NURBS, ellipse and elliptical-arc documents: each round-trips through the
// curve registry value by value, and a stored standard form reads as stored.
#include "engine/curvedocuments.h"
#include "engine/nurbscurvedocuments.h"
#include "engine/valuedocuments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using nlohmann::json;
using namespace zp;

namespace {

using Curve = std::shared_ptr<Geometry2D>;

template <class T> Curve stored(T curve) {
    curve.zephanId = ZephanId(1, 9, 4);
    curve.isConstruction = true;
    curve.isReversed = true;
    return std::make_shared<T>(std::move(curve));
}

Curve roundTrip(Curve const& curve, std::string const& typeName) {
    json document = curve;
    EXPECT_EQ(document.at("_type"), typeName);
    Curve back = json::parse(document.dump()).get<Curve>();
    EXPECT_TRUE(back);
    if (back) {
        EXPECT_EQ(back->zephanId, curve->zephanId);
        EXPECT_TRUE(back->isConstruction);
        EXPECT_TRUE(back->isReversed);
    }
    return back;
}

NurbsStandardForm sampleForm() {
    NurbsStandardForm f;
    f.degree = 2;
    f.vertexDim = 4;
    f.isRational = true;
    f.vertex = {1, 0, 0, 1, 0.5, 0.5, 0, 0.5, 0, 1.0 / 3.0, 0, 1};
    f.form = 9;       // out of range: kept as stored
    f.nKnots = 7;     // disagrees with the knots: kept as stored
    f.knotMult = {3, 3};
    f.knot = {0, 1};
    f.knotType = 4;
    f.isPeriodic = false;
    f.isClosed = true;
    f.selfIntersecting = 2;
    return f;
}

TEST(NurbsCurveDocuments, EveryClassRoundTripsThroughTheRegistry) {
    auto nurbs = std::dynamic_pointer_cast<Nurbs2D>(
        roundTrip(stored(Nurbs2D(sampleForm(), {{0, 0}, {0.1, 1e-9}})), "nurbs"));
    ASSERT_TRUE(nurbs);
    EXPECT_EQ(nurbs->standardForm, sampleForm());
    EXPECT_EQ(nurbs->interpolationPoints, (std::vector<double2>{{0, 0}, {0.1, 1e-9}}));

    auto ellipse = std::dynamic_pointer_cast<Ellipse2D>(roundTrip(stored(Ellipse2D({5, -1}, 2, 1.0 / 3.0, 0.7)), "ellipse"));
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(ellipse->center, (double2{5, -1}));
    EXPECT_EQ(ellipse->semiMinorAxis, 1.0 / 3.0);
    EXPECT_EQ(ellipse->rotationAngle, 0.7);

    auto arc = std::dynamic_pointer_cast<EllipticalArc2D>(
        roundTrip(stored(EllipticalArc2D({0, 0}, 2, 1, 0.1, {2, 0}, {0, 1})), "earc"));
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->startPoint, (double2{2, 0}));
    EXPECT_EQ(arc->endPoint, (double2{0, 1}));
    EXPECT_EQ(arc->semiMajorAxis, 2);
    EXPECT_EQ(arc->rotationAngle, 0.1);
}

TEST(NurbsCurveDocuments, StandardFormKeysAndStoredValues) {
    json document = sampleForm();
    EXPECT_EQ(document.at("_type"), "nurbsstandform");
    EXPECT_EQ(document.size(), 13u);
    // Whole numbers among the vertices read as doubles.
    document["vertex"] = json::array({0, 1, 0});
    document["vertexDim"] = 3;
    auto form = document.get<NurbsStandardForm>();
    EXPECT_EQ(form.vertex, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(form.nKnots, 7);
    EXPECT_EQ(form.form, 9);
    document.erase("knotType");
    EXPECT_THROW(document.get<NurbsStandardForm>(), json::out_of_range);
}

}  // namespace

namespace {

// Every integer of a stored form is range-checked before it is converted: a value the
// field cannot hold fails the read (the row is then unreadable) instead of wrapping or
// converting out of range.
TEST(NurbsCurveDocuments, IntegersOutOfRangeFailTheReadInsteadOfConverting) {
    const json good = sampleForm();
    ASSERT_NO_THROW(good.get<NurbsStandardForm>());
    struct Case {
        char const* key;
        json value;
    };
    const std::vector<Case> cases = {
        {"degree", 3e100},       {"degree", -3e100},      {"degree", 2147483648.0}, {"degree", 4294967296LL},
        {"vertexDim", 1e19},     {"nKnots", -2147483649LL}, {"form", 256},          {"form", -1},
        {"knotType", 1e300},     {"selfIntersecting", 300}, {"knotMult", json::array({1, 3e100, 1})},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        json document = good;
        document[c.key] = c.value;
        EXPECT_THROW(document.get<NurbsStandardForm>(), json::out_of_range);
    }
    // A NaN cannot be written as JSON text, but can reach a reader from a document.
    json document = good;
    document["degree"] = std::nan("");
    EXPECT_THROW(document.get<NurbsStandardForm>(), json::out_of_range);
    // Whole numbers written as floating ones still read, truncated toward zero.
    document["degree"] = 3.0;
    document["knotMult"] = json::array();
    for (auto m : good.at("knotMult")) document["knotMult"].push_back(m.get<double>() + 0.5);
    EXPECT_EQ(document.get<NurbsStandardForm>().degree, 3);
    EXPECT_EQ(document.get<NurbsStandardForm>().knotMult, good.get<NurbsStandardForm>().knotMult);
}

}  // namespace
