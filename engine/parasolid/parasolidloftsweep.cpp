// Lofts through two sketch profiles and sweeps of profiles along a sketch path: the
// profiles' sheets and the path's wire are made, aligned and deleted again; only the
// new solid stays in the partition. Guides are drawn into the tool's drawable.
#include "engine/parasolid/parasolidelement.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/parasolidsheets.h"
#include "engine/parasolid/profilealignment.h"
#include "engine/parasolid/sketchcurveconversion.h"
#include "engine/tools/selectionresults.h"
#include "kernel/pkedits.h"

#include <mutex>

namespace zp {

namespace {

std::string impossible() { return Localization::localized("Modelling operation impossible"); }

// Tags that are no longer valid are skipped, and a failed deletion is logged without stopping the
// rest. The list ends up empty, so a second call does nothing.
void deleteAll(std::vector<int>& tags) {
    for (int tag : tags)
        if (parasolid::isValidEntity(tag) && PK_ENTITY_delete(1, &tag) != 0) parasolid::logError(__FILE__, __LINE__);
    tags.clear();
}

void drawGuide(double3 from, double3 to, float4 color, int16_t sprite,
               std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
    if (!drawable) return;
    const float width = 2 * Engine::shared().configuration.lineWidth;
    const float3 a{float(from.x), float(from.y), float(from.z)}, b{float(to.x), float(to.y), float(to.z)};
    // One lock covers both appends, so another holder of the mutex never sees the line without its
    // end symbol.
    std::lock_guard lock(drawable->mutex);
    drawable->geometry->append(DrawablePolyline(ZephanId(255, 65535, 65535), color, width, 0, {a, b}));
    drawable->geometry->append(MeshSymbolVertex{b, sprite});
}

// Plain tags and values: the sheet is owned by the list of temporaries, and the normal is not
// updated when the sheet is reversed later.
struct Profile {
    int sheet = 0;
    int face = 0;
    double3 point, normal;
};

// The contour's profile sheet with its face's interior point and normal; the sheet is
// listed for deletion as soon as it exists.
std::optional<Profile> makeProfile(Contour const& contour, std::shared_ptr<Workplane> const& workplane,
                                   std::vector<int>& temporaries, bool& failed) {
    auto sheet = parasolid::makeProfileSheet(contour, workplane);
    // Two kinds of empty result leave this function. A contour that makes no sheet leaves the
    // failed flag alone and can be skipped; a sheet without an interior point sets it and ends the
    // operation.
    if (!sheet) return std::nullopt;
    temporaries.push_back(sheet->sheet);
    auto inside = parasolid::faceInteriorPointAndNormal(sheet->face);
    if (!inside) {
        failed = true;
        return std::nullopt;
    }
    return Profile{sheet->sheet, sheet->face, inside->first, inside->second};
}

}  // namespace

void ParasolidBodyElement::drawProfileArrow(double3 point, double3 direction,
                                            std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
    // With a unit direction the arrow is 0.005 long, 5 mm in model metres.
    drawGuide(point, point + direction * 0.005, Engine::shared().configuration.edgeColor, 2, drawable);
}

void ParasolidBodyElement::drawProfileLink(double3 from, double3 to,
                                           std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
    drawGuide(from, to, Engine::shared().configuration.meshColor, 3, drawable);
}

// An empty return covers both success and input that gives nothing to do; a string is the message
// for a failed attempt. The new solid is not returned, it simply remains in the partition.
std::optional<std::string> ParasolidBodyElement::createLoftedBody(std::shared_ptr<ContourAndWorkplanes> const& input,
                                                                  std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
    if (!input || input->contours.size() != 2 || input->workplanes.size() != 2) return std::nullopt;
    auto database = Engine::shared().database;
    if (!database) return std::nullopt;
    return database->perform([&](std::shared_ptr<Database> const&) -> std::optional<std::string> {
        std::vector<int> temporaries;
        // Runs on every way out, success included, since the sheets only serve as input to the
        // loft. The result guard further down is declared later and therefore runs first.
        ScopeGuard cleanUp([&] { deleteAll(temporaries); });
        bool failed = false;
        std::vector<Profile> profiles;
        for (size_t i = 0; i < 2 && !failed; ++i)
            if (auto p = makeProfile(input->contours[i], input->workplanes[i], temporaries, failed)) profiles.push_back(*p);
        // An attempt that makes no body says so.
        if (failed) return impossible();
        // Stays empty unless both contours gave a profile; the kernel call then gets null in place
        // of start vertices.
        std::vector<int> starts;
        if (profiles.size() == 2) {
            for (Profile const& p : profiles) drawProfileArrow(p.point, p.normal, drawable);
            starts = parasolid::matchLoftStartVertices(profiles[0].face, profiles[1].face, drawable);
            if (starts.size() != 2) return impossible();
            const auto a = parasolid::vertexPoint(starts[0]), b = parasolid::vertexPoint(starts[1]);
            if (!a || !b) return impossible();
            drawProfileLink(*a, *b, drawable);
            double3 direction = *b - *a;
            // Coinciding start vertices give no direction to normalise, so the line between the
            // interior points is used instead. The negated comparison also catches a length that
            // is not a number.
            if (!(length(direction) > 1e-8)) direction = profiles[1].point - profiles[0].point;
            direction = normalize(direction);
            // Both sheets have to face the same way along the loft. With direction (0, 0, 1), a
            // normal of (0, 0, -1) gives a dot product of -1 and its sheet is reversed, while (0,
            // 0, 1) is left alone.
            for (Profile const& p : profiles)
                if (dot(p.normal, direction) < 0 && !parasolid::reverseBodyOrientation(p.sheet)) return impossible();
        }
        std::vector<int> sheets;
        for (Profile const& p : profiles) sheets.push_back(p.sheet);
        pkx::LoftOptions options;
        pkx::TrackedLoft result;
        ScopeGuard release([&] { PK_BODY_tracked_loft_r_f(&result); });
        if (PK_BODY_make_lofted_body(int(sheets.size()), sheets.data(), starts.empty() ? nullptr : starts.data(),
                                     &options, &result) != 0) {
            parasolid::logError(__FILE__, __LINE__);
            return impossible();
        }
        // The call can return no error and still report a loft that did not succeed.
        if (result.status != pkx::token::loft_ok) return impossible();
        return std::nullopt;
    });
}

// Contours and work planes are paired by index, while the path elements share one plane of their
// own. As with the loft, an empty return means success or nothing to do.
std::optional<std::string> ParasolidBodyElement::createSweptBody(
    std::shared_ptr<ContourElementsAndWorkplane> const& input, std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
    if (!input || input->contours.empty() || input->elements.empty() ||
        input->workplanes.size() != input->contours.size())
        return std::nullopt;
    auto database = Engine::shared().database;
    if (!database) return std::nullopt;
    return database->perform([&](std::shared_ptr<Database> const&) -> std::optional<std::string> {
        std::vector<int> temporaries;
        ScopeGuard cleanUp([&] { deleteAll(temporaries); });
        std::vector<int> curves;
        std::vector<PK_INTERVAL_s> intervals;
        // One sketch element may convert to several curve pieces. Curves and intervals grow in
        // step, so the same index describes one piece in both.
        for (auto const& element : input->elements)
            for (PsCurveInterval const& piece : parasolid::geometry2DToParasolid(element, input->elementsWorkplane)) {
                curves.push_back(piece.curve);
                intervals.push_back(piece.interval);
            }
        const parasolid::WireBody path = parasolid::makeWireBodyFromCurves(curves, intervals);
        // The wire owns copies of the curves.
        temporaries.insert(temporaries.end(), curves.begin(), curves.end());
        // Checked only after the curves are listed, so they are deleted even when no wire could be
        // made.
        if (!path.body) return impossible();
        temporaries.push_back(path.body);

        std::vector<Profile> profiles;
        std::vector<int> pathVertices;
        for (size_t i = 0; i < input->contours.size(); ++i) {
            bool failed = false;
            auto p = makeProfile(input->contours[i], input->workplanes[i], temporaries, failed);
            if (failed) return impossible();
            if (!p) continue;
            drawProfileArrow(p->point, p->normal, drawable);
            // Only the first usable profile orients the path, measured from its interior point.
            // The two path vertices found here go to the kernel call below, so contours skipped
            // before this one have no influence.
            if (profiles.empty()) {
                auto orientation = parasolid::orientWireFromPoint(path.body, p->point);
                if (!orientation) return impossible();
                pathVertices = orientation->vertices;
                const auto first = parasolid::vertexPoint(pathVertices[0]);
                const auto last = parasolid::vertexPoint(pathVertices[1]);
                // The link is only a guide: an end without a point leaves it out and the sweep
                // goes on.
                if (first && last) drawProfileLink(*first, *last, drawable);
                // The first sheet has to face along the path's direction; a negative dot product
                // means it faces backwards and is reversed. Later profiles keep the orientation
                // they were made with.
                if (dot(p->normal, orientation->direction) < 0 && !parasolid::reverseBodyOrientation(p->sheet))
                    return impossible();
            }
            profiles.push_back(*p);
        }
        if (profiles.empty()) return impossible();
        // First and last profile are matched. With a single profile both are the same face, which
        // is then matched with itself.
        const std::vector<int> match =
            parasolid::matchLoftStartVertices(profiles.front().face, profiles.back().face, drawable);
        if (match.size() != 2) return impossible();
        const auto a = parasolid::vertexPoint(match[0]), b = parasolid::vertexPoint(match[1]);
        if (a && b) drawProfileLink(*a, *b, drawable);

        std::vector<int> sheets;
        for (Profile const& p : profiles) sheets.push_back(p.sheet);
        // The single match record ties a start vertex on the first sheet to one on the last. The
        // options keep a pointer to it, so it must live until the kernel call is over.
        pkx::VertexMatch record;
        record.profile = sheets.front();
        record.n_vertices = 1;
        record.vertices[0] = match[0];
        record.vertices[1] = match[1];
        pkx::SweepOptions options;
        options.n_matches = 1;
        options.matches = &record;
        pkx::TrackedSweep result;
        ScopeGuard release([&] { PK_BODY_tracked_sweep_2_r_f(&result); });
        if (PK_BODY_make_swept_body_2(int(sheets.size()), sheets.data(), path.body, pathVertices.data(), &options,
                                      &result) != 0) {
            parasolid::logError(__FILE__, __LINE__);
            return impossible();
        }
        // As in the loft, the status is tested apart from the return code; the guards then release
        // the result and delete the sheets, wire and curves.
        if (result.status != pkx::token::sweep_ok) return impossible();
        return std::nullopt;
    });
}

}  // namespace zp
