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
#include "engine/sdffont.h"

#include <algorithm>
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

// The signs for a label frame's x and y axes that make it read left to right and
// upright as the camera sees it: a half turn when its x axis points left on screen
// (or straight down), then a mirror when the text would still show mirrored (the
// plane seen from behind).
double2 uprightTurn(double4x4 const& frame) {
    const float4x4 view = Engine::shared().viewMatrix;
    auto onScreen = [&](double4 axis) {
        const float4 v = view * simd::convert<float>(axis);
        return float2{v.x, v.y};
    };
    double2 turn{1, 1};
    const float2 x = onScreen(frame[0]);
    constexpr float kLevel = 1e-6f;
    if (x.x < -kLevel || (std::abs(x.x) <= kLevel && x.y < 0)) turn = {-1, -1};
    const float2 readingDirection = x * float(turn.x), up = onScreen(frame[1] * turn.y);
    if (readingDirection.x * up.y - readingDirection.y * up.x < 0) turn.y = -turn.y;
    return turn;
}

double4x4 axisSigns(double2 turn) {
    double4x4 m = double4x4::identity();
    m[0].x = turn.x;
    m[1].y = turn.y;
    m[2].z = turn.x * turn.y;
    return m;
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

std::shared_ptr<std::vector<MeshTextVertex>> layOut(std::optional<Text2D> const& text, double4x4 const& toWorld) {
    if (!text) return nullptr;
    const float4x4 transform = toFloat4x4(toWorld * simd::convert<double>(text->transform));
    return Engine::shared().font->createBufferForText(text->text, Sdffont::Alignment(text->anchor), text->size,
                                                      transform, text->color);
}

// Where a world point shows in the view, in points from its top left; nothing behind the eye.
std::optional<double2> onScreen(float4 world) {
    Engine const& engine = Engine::shared();
    const float4 clip = engine.projectionViewModelMatrix * world;
    if (clip.w < 1e-6f) return std::nullopt;
    const float4 point = engine.viewPortMatrix * float4(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1.0f);
    return double2{point.x, point.y};
}

// How far the span low-high moves to lie between from and to; not at all when it is wider.
double shiftInto(double low, double high, double from, double to) {
    if (high - low > to - from) return 0;
    if (low < from) return from - low;
    if (high > to) return to - high;
    return 0;
}

// The move in the plane that brings a label's glyphs out from under the bars over the
// view into its free part, keeping it as near its place as that allows.
double2 shiftIntoFreeView(Text2D const& text, double4x4 const& toWorld) {
    Engine const& engine = Engine::shared();
    const double2 from{engine.viewPortSafeOffset.x, engine.viewPortSafeOffset.y};
    const double2 to{engine.viewPort.x - engine.viewPortSafeFarOffset.x,
                     engine.viewPort.y - engine.viewPortSafeFarOffset.y};
    const double2 place{text.transform[3].x, text.transform[3].y};
    auto at = [&](double2 p) { return onScreen(simd::convert<float>(toWorld * double4(p.x, p.y, 0, 1))); };
    constexpr double inf = std::numeric_limits<double>::infinity();
    double2 shift{0, 0};
    // A few steps, as the camera's perspective bends the plane's moves on screen.
    for (int step = 0; step < 3; ++step) {
        Text2D moved = text;
        moved.transform[3].x += float(shift.x);
        moved.transform[3].y += float(shift.y);
        auto glyphs = layOut(moved, toWorld);
        if (!glyphs || glyphs->empty()) return shift;
        double2 low{inf, inf}, high{-inf, -inf};
        for (MeshTextVertex const& v : *glyphs) {
            auto p = onScreen(v.transformation * float4(v.position.x, v.position.y, 0, 1));
            if (!p) return shift;
            low = {std::min(low.x, p->x), std::min(low.y, p->y)};
            high = {std::max(high.x, p->x), std::max(high.y, p->y)};
        }
        const double2 off{shiftInto(low.x, high.x, from.x, to.x), shiftInto(low.y, high.y, from.y, to.y)};
        if (std::abs(off.x) < 0.5 && std::abs(off.y) < 0.5) return shift;
        // The screen's move for a small one along each plane axis, undone for the move needed.
        const double h = labelScale();
        const double2 here = place + shift;
        auto p0 = at(here), px = at(here + double2{h, 0}), py = at(here + double2{0, h});
        if (!p0 || !px || !py || !(h > 0)) return shift;
        const double2 dx = (*px - *p0) / h, dy = (*py - *p0) / h;
        const double det = dx.x * dy.y - dy.x * dx.y;
        if (std::abs(det) < 1e-12) return shift;
        shift = shift + double2{(off.x * dy.y - dy.x * off.y) / det, (dx.x * off.y - off.x * dx.y) / det};
    }
    return shift;
}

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

std::optional<double2> SketchElementGenerator::typedPoint(SketchInputPoints const&) const { return std::nullopt; }

std::optional<double2> SketchElementGenerator::pointFixedByTypedValues(SketchInputPoints const& points) const {
    const auto fields = valueFields(points);
    if (fields.empty()) return std::nullopt;
    for (SketchValueField const& field : fields)
        if (!fieldTyped(points, field.uniqueInputId)) return std::nullopt;
    return typedPoint(points);
}

bool SketchElementGenerator::fieldTyped(SketchInputPoints const& points, int64_t fieldId) const {
    return points.typedForLast(fieldId);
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
    // Laid out as seen from the front with the plane's y axis up: the text stands on the
    // side away from what it measures (across a direction, beside it).
    double angle = field->angle;
    int32_t anchor = 0;
    if (acrossDirection) {
        angle = field->angle >= 0 ? field->angle - kHalfPi : field->angle + kHalfPi;
        anchor = field->angle < 0 ? 3 : 0;
    }
    const double4x4 placed = placement(field->position, angle);
    const double2 turn = uprightTurn(toWorld * placed);
    // Turned over, the text would reach back across its line: it hangs from its place instead.
    if (turn.y < 0) anchor = anchor == 0 ? 3 : 0;
    const double4x4 local = placed * axisSigns(turn) * uniformScale(labelScale());
    Text2D text;
    text.text = Formatter::formatValue(field->formatterType, field->value);
    text.anchor = anchor;
    text.size = Engine::shared().sketchTextSize();
    text.transform = simd::convert<float>(local);
    text.color = Engine::shared().configuration.sketchTextColor;
    text.turn = turn;
    const double2 shift = shiftIntoFreeView(text, toWorld);
    text.transform[3].x += float(shift.x);
    text.transform[3].y += float(shift.y);
    return text;
}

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
    auto text = valueLabelText(points, toWorld, fieldId, false);
    auto glyphs = layOut(text, toWorld);
    // A label without glyphs has nothing to hit.
    if (!glyphs || glyphs->empty()) return nullptr;
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto box = std::make_shared<BaseBoundingBox<double2>>(BaseBoundingBox<double2>{{inf, inf}, {-inf, -inf}});
    // In the field's frame: the glyphs as the turn placed them.
    for (MeshTextVertex const& v : *glyphs) {
        const double2 p{double(v.position.x) * text->turn.x, double(v.position.y) * text->turn.y};
        box->min = {std::min(box->min.x, p.x), std::min(box->min.y, p.y)};
        box->max = {std::max(box->max.x, p.x), std::max(box->max.y, p.y)};
    }
    // A glyph's quad reaches past its ink by half the distance range: the box is the ink's.
    auto const& atlas = Engine::shared().font->definition().atlas;
    if (atlas.size > 0) {
        const double inset = std::min(double(atlas.distanceRange) / 2 / double(atlas.size),
                                      std::min(box->max.x - box->min.x, box->max.y - box->min.y) / 2);
        box->min = box->min + double2{inset, inset};
        box->max = box->max - double2{inset, inset};
    }
    // Moved clear of the bars over the view, the label is hit where it is drawn: the move in the field's
    // frame, before labelScale.
    if (auto field = valueField(points, fieldId); field && labelScale() > 0) {
        const double2 shift{double(text->transform[3].x - float(field->position.x)),
                            double(text->transform[3].y - float(field->position.y))};
        const double c = std::cos(field->angle), s = std::sin(field->angle);
        const double2 moved = double2{c * shift.x + s * shift.y, -s * shift.x + c * shift.y} / labelScale();
        box->min = box->min + moved;
        box->max = box->max + moved;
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
