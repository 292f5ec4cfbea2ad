// Writers and readers of the NURBS, ellipse and elliptical-arc documents and of the
// standard form. Readers fetch their own keys in table order, build the curve, then
// read the shared curve keys.
#include "engine/nurbscurvedocuments.h"

#include "engine/curvedocuments.h"
#include "engine/jsondocument.h"
#include "engine/typeparsetraits.h"
#include "engine/valuedocuments.h"

#include <vector>

using nlohmann::json;

namespace {

// The type name is set after the shared keys, so the name registered for Curve stands whatever
// those keys contain. The writers add their own keys to the object returned here.
template <class Curve> json startDocument(Curve const& curve) {
    json document = json::object();
    zp::writeCurveBaseKeys(document, curve);
    document["_type"] = zp::TypeParseTraits<Curve>::name;
    return document;
}

// The shared keys are read into an existing curve, so each reader has to construct its curve first
// and hand it over by value.
template <class Curve> Curve finishReading(json const& document, Curve curve) {
    zp::readCurveBaseKeys(document, curve);
    return curve;
}

// A missing key or a value of the wrong type throws here; nothing falls back to zero. A number
// stored as an integer is accepted, 2 reading as 2.0.
zp::double2 point(json const& document, char const* key) { return document.at(key).get<zp::double2>(); }
double number(json const& document, char const* key) { return document.at(key).get<double>(); }

}  // namespace

namespace nlohmann {

// Fields go out as the form holds them: nKnots is written from its own field, not worked out from
// the length of knot.
void adl_serializer<zp::NurbsStandardForm>::to_json(json& document, zp::NurbsStandardForm const& form) {
    document = json::object();
    document["_type"] = zp::TypeParseTraits<zp::NurbsStandardForm>::name;
    document["degree"] = form.degree;
    document["vertexDim"] = form.vertexDim;
    document["isRational"] = form.isRational;
    document["vertex"] = form.vertex;
    document["form"] = form.form;
    document["nKnots"] = form.nKnots;
    document["knotMult"] = form.knotMult;
    document["knot"] = form.knot;
    document["knotType"] = form.knotType;
    document["isPeriodic"] = form.isPeriodic;
    document["isClosed"] = form.isClosed;
    document["selfIntersecting"] = form.selfIntersecting;
}

// Counts and arrays are read independently of each other, so their agreement rests on whoever
// wrote the document. The first key that is missing or of the wrong type throws, and no
// half-filled form is returned.
zp::NurbsStandardForm adl_serializer<zp::NurbsStandardForm>::from_json(json const& document) {
    zp::NurbsStandardForm form;
    form.degree = zp::readInteger<int32_t>(document.at("degree"));
    form.vertexDim = zp::readInteger<int32_t>(document.at("vertexDim"));
    form.isRational = document.at("isRational").get<bool>();
    form.vertex = document.at("vertex").get<std::vector<double>>();
    // A plain get to a narrow integer type casts without a check, 300 becoming 44 in a uint8_t;
    // the integer fields go through readInteger instead.
    form.form = zp::readInteger<uint8_t>(document.at("form"));
    form.nKnots = zp::readInteger<int32_t>(document.at("nKnots"));
    form.knotMult = zp::readIntegers<int32_t>(document.at("knotMult"));
    form.knot = document.at("knot").get<std::vector<double>>();
    form.knotType = zp::readInteger<uint8_t>(document.at("knotType"));
    form.isPeriodic = document.at("isPeriodic").get<bool>();
    form.isClosed = document.at("isClosed").get<bool>();
    form.selfIntersecting = zp::readInteger<uint8_t>(document.at("selfIntersecting"));
    return form;
}

void adl_serializer<zp::Nurbs2D>::to_json(json& document, zp::Nurbs2D const& curve) {
    document = startDocument(curve);
    document["standardForm"] = curve.standardForm;
    // Starting from an explicit array matters for a curve without points: a default json is null,
    // which the reader could not convert to a vector.
    json points = json::array();
    for (const auto& p : curve.interpolationPoints) points.push_back(p);
    document["interpolationPoints"] = std::move(points);
}

zp::Nurbs2D adl_serializer<zp::Nurbs2D>::from_json(json const& document) {
    // This get runs the standard form's own reader above, so an error inside the form surfaces
    // before the points are looked at.
    auto form = document.at("standardForm").get<zp::NurbsStandardForm>();
    auto points = document.at("interpolationPoints").get<std::vector<zp::double2>>();
    return finishReading(document, zp::Nurbs2D(std::move(form), std::move(points)));
}

void adl_serializer<zp::Ellipse2D>::to_json(json& document, zp::Ellipse2D const& curve) {
    document = startDocument(curve);
    document["center"] = curve.center;
    document["semiMajorAxis"] = curve.semiMajorAxis;
    document["semiMinorAxis"] = curve.semiMinorAxis;
    document["rotationAngle"] = curve.rotationAngle;
}

zp::Ellipse2D adl_serializer<zp::Ellipse2D>::from_json(json const& document) {
    // Each key is fetched in its own statement because C++ leaves the evaluation order of
    // constructor arguments open; with the calls written inline, which of two missing keys is
    // reported could differ between compilers.
    const auto center = point(document, "center");
    const auto major = number(document, "semiMajorAxis");
    const auto minor = number(document, "semiMinorAxis");
    const auto angle = number(document, "rotationAngle");
    return finishReading(document, zp::Ellipse2D(center, major, minor, angle));
}

void adl_serializer<zp::EllipticalArc2D>::to_json(json& document, zp::EllipticalArc2D const& curve) {
    document = startDocument(curve);
    document["center"] = curve.center;
    document["startPoint"] = curve.startPoint;
    document["endPoint"] = curve.endPoint;
    document["semiMajorAxis"] = curve.semiMajorAxis;
    document["semiMinorAxis"] = curve.semiMinorAxis;
    document["rotationAngle"] = curve.rotationAngle;
}

zp::EllipticalArc2D adl_serializer<zp::EllipticalArc2D>::from_json(json const& document) {
    const auto center = point(document, "center");
    const auto start = point(document, "startPoint");
    const auto end = point(document, "endPoint");
    const auto major = number(document, "semiMajorAxis");
    const auto minor = number(document, "semiMinorAxis");
    const auto angle = number(document, "rotationAngle");
    // The constructor takes the two end points last, while the document holds them right after the
    // centre. The three points share one type, as do the three numbers, so a swapped pair would
    // compile and give a different arc.
    return finishReading(document, zp::EllipticalArc2D(center, major, minor, angle, start, end));
}

}  // namespace nlohmann
