// Writers and readers of the curve documents and the curve registry that picks
// the class by "_type". Readers fetch their own keys in table order, build the
// curve, then read the shared keys, so the first failing key is the one reported.
#include "engine/curvedocuments.h"

#include "engine/nurbscurvedocuments.h"
#include "engine/polymorphicjsonserializer.h"
#include "engine/typeparsetraits.h"
#include "engine/valuedocuments.h"

#include <string>
#include <vector>

using nlohmann::json;

namespace zp {

namespace {

// The classes with documents, one line each, in registry order.
using CurveRegistry = PolymorphicJsonSerializer<Geometry2D,
                                                Polyline2D,
                                                Circle2D,
                                                Arc2D,
                                                Nurbs2D,
                                                Ellipse2D,
                                                EllipticalArc2D,
                                                Segment2D,
                                                QuadraticBezier2D,
                                                CubicBezier2D>;

// Built during static initialisation, before any engine object exists.
[[maybe_unused]] const bool curveTablesBuilt = (CurveRegistry::_type_names(), CurveRegistry::_serializers(), true);

// The base keys, then "_type": every curve document starts the same way.
template <class Curve> json startDocument(Curve const& curve) {
    // Builds a fresh object, so the writers that assign it to their document discard whatever that
    // held before.
    json document = json::object();
    writeCurveBaseKeys(document, curve);
    // The registry picks the class by this name when reading, so a changed name would leave
    // documents already stored without a match.
    document["_type"] = TypeParseTraits<Curve>::name;
    return document;
}

// Runs after the class's own keys have been read. The curve is handed on only once the shared keys
// are in too, so a failing key throws and yields no half-read curve.
template <class Curve> Curve finishReading(json const& document, Curve curve) {
    readCurveBaseKeys(document, curve);
    return curve;
}

// at() throws for a missing key instead of adding it or falling back to a default, so each key
// asked for here is required.
double2 point(json const& document, char const* key) { return document.at(key).get<double2>(); }
// An integer such as 5 is accepted and read as 5.0; a string or null throws a type error.
double number(json const& document, char const* key) { return document.at(key).get<double>(); }

}  // namespace

// The key names are repeated in readCurveBaseKeys, so the two must change together.
void writeCurveBaseKeys(json& document, Geometry2D const& curve) {
    document["zephanid"] = curve.zephanId;
    document["isreversed"] = curve.isReversed;
    document["isconstruction"] = curve.isConstruction;
}

// All three keys are required. The fields are set one after another, so a throw at the second
// leaves the first already changed in the caller's curve.
void readCurveBaseKeys(json const& document, Geometry2D& curve) {
    curve.zephanId = document.at("zephanid").get<ZephanId>();
    curve.isReversed = document.at("isreversed").get<bool>();
    curve.isConstruction = document.at("isconstruction").get<bool>();
}

}  // namespace zp

namespace nlohmann {

void adl_serializer<zp::Polyline2D>::to_json(json& document, zp::Polyline2D const& curve) {
    document = zp::startDocument(curve);
    // Starts as an explicit array, because a default json value is null and a polyline without
    // points would then be written as null instead of [].
    json points = json::array();
    // The point list is held by pointer and may be null. Null and empty are both written as [], so
    // the difference does not survive a round trip.
    if (curve.points) {
        // json has no reserve of its own, so the vector beneath is reached by reference; this
        // works only because points is already an array.
        points.get_ref<json::array_t&>().reserve(curve.points->size());
        for (const auto& p : *curve.points) points.push_back(p);
    }
    document["points"] = std::move(points);
}

// Returns the curve instead of filling one passed in, the form the json library offers for types
// without a default constructor.
zp::Polyline2D adl_serializer<zp::Polyline2D>::from_json(json const& document) {
    return zp::finishReading(document, zp::Polyline2D(document.at("points").get<std::vector<zp::double2>>()));
}

void adl_serializer<zp::Circle2D>::to_json(json& document, zp::Circle2D const& curve) {
    document = zp::startDocument(curve);
    // Objects of this json type keep their keys sorted, so the order of these assignments does not
    // show in the stored text.
    document["center"] = curve.center;
    document["radius"] = curve.radius;
}

zp::Circle2D adl_serializer<zp::Circle2D>::from_json(json const& document) {
    // Each value is read in its own statement because C++ leaves the order of constructor
    // arguments open. With both keys missing, "center" is the one reported, on every platform.
    const auto center = zp::point(document, "center");
    const auto radius = zp::number(document, "radius");
    return zp::finishReading(document, zp::Circle2D(center, radius));
}

// The four values are kept as stored: the radius is not recomputed from the points.
void adl_serializer<zp::Arc2D>::to_json(json& document, zp::Arc2D const& curve) {
    document = zp::startDocument(curve);
    document["center"] = curve.center;
    document["radius"] = curve.radius;
    document["startPoint"] = curve.startPoint;
    document["endPoint"] = curve.endPoint;
}

zp::Arc2D adl_serializer<zp::Arc2D>::from_json(json const& document) {
    const auto center = zp::point(document, "center");
    const auto radius = zp::number(document, "radius");
    const auto start = zp::point(document, "startPoint");
    const auto end = zp::point(document, "endPoint");
    // The stored radius goes in beside the points, so a document whose radius disagrees with them
    // is not rejected at this step.
    return zp::finishReading(document, zp::Arc2D(center, radius, start, end));
}

void adl_serializer<zp::Segment2D>::to_json(json& document, zp::Segment2D const& curve) {
    document = zp::startDocument(curve);
    document["startPoint"] = curve.startPoint;
    document["endPoint"] = curve.endPoint;
}

zp::Segment2D adl_serializer<zp::Segment2D>::from_json(json const& document) {
    const auto start = zp::point(document, "startPoint");
    const auto end = zp::point(document, "endPoint");
    // The shared keys are checked last: a segment lacking both "endPoint" and "zephanid" reports
    // "endPoint".
    return zp::finishReading(document, zp::Segment2D(start, end));
}

void adl_serializer<zp::QuadraticBezier2D>::to_json(json& document, zp::QuadraticBezier2D const& curve) {
    document = zp::startDocument(curve);
    document["p0"] = curve.p0;
    document["p1"] = curve.p1;
    document["p2"] = curve.p2;
}

zp::QuadraticBezier2D adl_serializer<zp::QuadraticBezier2D>::from_json(json const& document) {
    const auto p0 = zp::point(document, "p0");
    const auto p1 = zp::point(document, "p1");
    const auto p2 = zp::point(document, "p2");
    return zp::finishReading(document, zp::QuadraticBezier2D(p0, p1, p2));
}

void adl_serializer<zp::CubicBezier2D>::to_json(json& document, zp::CubicBezier2D const& curve) {
    document = zp::startDocument(curve);
    document["p0"] = curve.p0;
    document["p1"] = curve.p1;
    document["p2"] = curve.p2;
    document["p3"] = curve.p3;
}

zp::CubicBezier2D adl_serializer<zp::CubicBezier2D>::from_json(json const& document) {
    // Read one by one for the same reason as the circle's values: a document without "p1" and "p3"
    // reports "p1".
    const auto p0 = zp::point(document, "p0");
    const auto p1 = zp::point(document, "p1");
    const auto p2 = zp::point(document, "p2");
    const auto p3 = zp::point(document, "p3");
    return zp::finishReading(document, zp::CubicBezier2D(p0, p1, p2, p3));
}

void adl_serializer<std::shared_ptr<zp::Geometry2D>>::to_json(json& document,
                                                              std::shared_ptr<zp::Geometry2D> const& curve) {
    // The pointer's type names only the base class, so the registry has to find the concrete one;
    // the writers above serve callers that already know it.
    zp::CurveRegistry::to_json(document, curve);
}

void adl_serializer<std::shared_ptr<zp::Geometry2D>>::from_json(json const& document,
                                                                std::shared_ptr<zp::Geometry2D>& curve) {
    // The assignment happens only after the registry has returned, so when reading throws, the
    // caller's pointer keeps its old curve.
    curve = zp::CurveRegistry::from_json(document);
}

}  // namespace nlohmann
