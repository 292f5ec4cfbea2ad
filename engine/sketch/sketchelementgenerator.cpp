// The generator base: default answers, the preview refresh, arrowheads and the
// layout of value labels facing the camera.
#include "engine/sketch/sketchelementgenerator.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/localization.h"
#include "engine/picking.h"
#include "engine/sketch/dimensionfigures.h"
#include "engine/sketch/sketchconstants.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zp {

namespace {

using Localization::textKey;

constexpr double kHalfPi = std::numbers::pi / 2;

double4x4 placement(double2 position, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    double4x4 m = double4x4::identity();
    m[0] = {c, s, 0, 0};
    m[1] = {-s, c, 0, 0};
    m[3] = {position.x, position.y, 0, 1};
    return m;
}

double4x4 uniformScale(double s) {
    double4x4 m = double4x4::identity();
    m[0].x = m[1].y = m[2].z = s;
    return m;
}

// A half turn about the text's own x axis: flipped text still reads left to right.
double4x4 flipAboutX() {
    double4x4 m = double4x4::identity();
    m[1] = {0, -1, 0, 0};
    m[2] = {0, 0, -1, 0};
    return m;
}

// Whether the camera looks at the workplane's front side.
bool seenFromFront(double4x4 const& toWorld) {
    const Engine& engine = Engine::shared();
    const float4x4 inverseView = simd::inverse(engine.viewMatrix);
    const double3 camera = simd::convert<double>(inverseView[3].xyz());
    const double3 normal = toWorld[2].xyz(), origin = toWorld[3].xyz();
    return simd::dot(normal, camera - origin) > 0;
}

struct FieldCaption {
    int64_t id;
    char const* caption;
    FormatterType type;
};

constexpr FieldCaption kCaptions[] = {
    {sketch_field::Length, textKey("Length"), FormatterType::Length},
    {sketch_field::Angle, textKey("Angle"), FormatterType::Angle},
    {sketch_field::Width, textKey("Width"), FormatterType::Length},
    {sketch_field::Height, textKey("Height"), FormatterType::Length},
    {sketch_field::Diameter, textKey("Diameter"), FormatterType::Length},
    {sketch_field::FirstAxis, textKey("First Axis"), FormatterType::Length},
    {sketch_field::SecondAxis, textKey("Second Axis"), FormatterType::Length},
    {sketch_field::ArcAngle, textKey("Angle"), FormatterType::Angle},
    {sketch_field::Radius, textKey("Radius"), FormatterType::Length},
};

}  // namespace

float sketchPickTolerance() { return Engine::shared().scaledSketchUnit(); }

double labelScale() { return 5.0 * double(sketchPickTolerance()); }

SketchElementGenerator::SketchElementGenerator(int64_t first, int64_t second)
    : preview(std::make_shared<AtomicDrawableGeometry>()), firstFieldId(first), secondFieldId(second) {}

std::shared_ptr<Polyline2D> SketchElementGenerator::previewPolyline(SketchInputPoints const&) const {
    return std::make_shared<Polyline2D>(std::vector<double2>{});
}

bool SketchElementGenerator::hasEnoughPoints(SketchInputPoints const&) const { return false; }

std::shared_ptr<Geometry2D> SketchElementGenerator::makeGeometry(SketchInputPoints const&) const { return nullptr; }

std::shared_ptr<DrawableGeometry> SketchElementGenerator::drawPreview(SketchInputPoints const&,
                                                                      double4x4 const&) const {
    return nullptr;
}

std::optional<SketchValueField> SketchElementGenerator::valueField(SketchInputPoints const&, int64_t) const {
    return std::nullopt;
}

std::optional<double2> SketchElementGenerator::adjustPoint(double2) const { return std::nullopt; }

std::optional<double> SketchElementGenerator::setValue(SketchInputPoints const&, int64_t, double) const {
    return std::nullopt;
}

std::vector<SketchValueField> SketchElementGenerator::valueFields(SketchInputPoints const& points) const {
    std::vector<SketchValueField> fields;
    for (int64_t id : {firstFieldId, secondFieldId})
        if (id != 0)
            if (auto field = valueField(points, id)) fields.push_back(*field);
    return fields;
}

std::vector<double2> SketchElementGenerator::pointsForDrag(std::shared_ptr<Geometry2D> const&, double2 press,
                                                           double2 release) const {
    return {press, release};
}

bool SketchElementGenerator::touchesCurveEnd(std::shared_ptr<Geometry2D> const&, double2) const { return false; }

void SketchElementGenerator::updatePreview(SketchInputPoints const& points, double4x4 const& toWorld) {
    auto drawn = drawPreview(points, toWorld);
    std::lock_guard lock(preview->mutex);
    preview->geometry->clear();
    preview->geometry->append(drawn);
}

MeshContourTriangle SketchElementGenerator::makeArrowhead(double4x4 const& toWorld, double2 tip, double angle, float t) {
    const double4x4 frame = toWorld * placement(tip, angle);
    auto corner = [&](double x, double y) { return simd::convert<float>((frame * double4(x, y, 0, 1)).xyz()); };
    const double w = 1.2 * double(t), l = 5.0 * double(t);
    return MeshContourTriangle{corner(0, 0), corner(-w, l), corner(w, l), dimensionColor(), kSketchNoEntity};
}

std::optional<Text2D> SketchElementGenerator::valueLabelText(SketchInputPoints const& points,
                                                             double4x4 const& toWorld, int64_t fieldId,
                                                             bool acrossDirection) const {
    auto field = valueField(points, fieldId);
    if (!field) return std::nullopt;
    const bool front = seenFromFront(toWorld);
    double angle = field->angle;
    int32_t anchor = front ? 0 : 3;
    if (acrossDirection) {
        angle = field->angle >= 0 ? field->angle - kHalfPi : field->angle + kHalfPi;
        anchor = ((field->angle < 0 && front) || (field->angle >= 0 && !front)) ? 3 : 0;
    }
    double4x4 local = placement(field->position, angle);
    if (!front) local = local * flipAboutX();
    local = local * uniformScale(labelScale());
    Text2D text;
    text.text = Formatter::formatValue(field->formatterType, field->value);
    text.anchor = anchor;
    text.size = Engine::shared().sketchTextSize();
    text.transform = simd::convert<float>(local);
    text.color = Engine::shared().configuration.sketchTextColor;
    return text;
}

namespace {

std::shared_ptr<std::vector<MeshTextVertex>> layOut(std::optional<Text2D> const& text, double4x4 const& toWorld) {
    if (!text) return nullptr;
    const float4x4 transform = toFloat4x4(toWorld * simd::convert<double>(text->transform));
    return Engine::shared().font->createBufferForText(text->text, Sdffont::Alignment(text->anchor), text->size,
                                                      transform, text->color);
}

}  // namespace

std::shared_ptr<std::vector<MeshTextVertex>> SketchElementGenerator::makeValueLabel(SketchInputPoints const& points,
                                                                                    double4x4 const& toWorld,
                                                                                    int64_t fieldId) const {
    return layOut(valueLabelText(points, toWorld, fieldId, false), toWorld);
}

std::shared_ptr<std::vector<MeshTextVertex>> SketchElementGenerator::makeAngleLabel(SketchInputPoints const& points,
                                                                                    double4x4 const& toWorld,
                                                                                    int64_t fieldId) const {
    return layOut(valueLabelText(points, toWorld, fieldId, true), toWorld);
}

std::shared_ptr<BaseBoundingBox<double2>> SketchElementGenerator::valueLabelBounds(SketchInputPoints const& points,
                                                                                  double4x4 const& toWorld,
                                                                                  int64_t fieldId) const {
    auto glyphs = makeValueLabel(points, toWorld, fieldId);
    // A label without glyphs has nothing to hit.
    if (!glyphs || glyphs->empty()) return nullptr;
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto box = std::make_shared<BaseBoundingBox<double2>>(BaseBoundingBox<double2>{{inf, inf}, {-inf, -inf}});
    for (MeshTextVertex const& v : *glyphs) {
        box->min = {std::min(box->min.x, double(v.position.x)), std::min(box->min.y, double(v.position.y))};
        box->max = {std::max(box->max.x, double(v.position.x)), std::max(box->max.y, double(v.position.y))};
    }
    return box;
}

SketchValueField SketchElementGenerator::fieldFor(int64_t fieldId) {
    SketchValueField field;
    field.uniqueInputId = fieldId;
    for (FieldCaption const& c : kCaptions) {
        if (c.id != fieldId) continue;
        field.label = Localization::localized(c.caption);
        field.formatterType = c.type;
    }
    return field;
}

std::optional<double> SketchElementGenerator::valueWhenFieldApplies(SketchInputPoints const& points, int64_t fieldId,
                                                                    double value) const {
    if (!valueField(points, fieldId)) return std::nullopt;
    return value;
}

}  // namespace zp
