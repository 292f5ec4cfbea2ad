// Body booleans through the kernel, the clash test and the boolean of elements.
#include "engine/parasolid/parasolidboolean.h"

#include "engine/localization.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <algorithm>

namespace zp {

namespace {

// The subtraction ties the kernel's function numbers to the enum's: unite (2) gives 15903,
// subtract (3) gives 15902 and intersect (4) gives 15901. Renumbering BooleanMode would select
// another kernel function, and the other modes have to be turned away before this is used.
int functionOf(BooleanMode mode) { return 15905 - int(mode); }

// Tag 0 is turned away before the kernel is asked, and a query that fails counts as not live.
bool live(int tag) {
    bool is = false;
    return tag != 0 && PK_ENTITY_is(tag, &is) == 0 && is;
}

BodyElementList newList() { return std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(); }

// What the kernel's last failure means for the user, after the boolean's own refusal.
std::string kernelRefusal() {
    pkx::ErrorRecord error;
    // If even the last error cannot be read, the code stays 0, matches neither case below and ends
    // in the general message.
    const int code = PK_ERROR_ask_last(&error) == 0 ? error.code : 0;
    if (code == pkx::err::modelling_failure)
        return Localization::localized("Impossible Boolean Operation: the result would not be a valid body");
    if (code == pkx::err::internal_failure)
        return Localization::localized("Impossible Boolean Operation: the geometry library failed on these bodies");
    return Localization::localized("Impossible Boolean Operation: the kernel refused these bodies");
}

}  // namespace

ParasolidBoolean::ParasolidBoolean(std::shared_ptr<ParasolidBodyElement> targetElement, BodyElementList toolList)
    : tools(std::move(toolList)), target(std::move(targetElement)) {}

bool ParasolidBoolean::bodyBoolean(BooleanMode mode, BodyElementList const& toolList) {
    std::vector<int> kernelTools;
    if (toolList)
        for (auto const& element : *toolList)
            if (element && live(element->bodyTag)) kernelTools.push_back(element->bodyTag);
    // An absent or empty list is a success with nothing to do, decided before the mode is looked
    // at; lastError and results keep their earlier values.
    if (!toolList || toolList->empty()) return true;
    if (mode != BooleanMode::unite && mode != BooleanMode::subtract && mode != BooleanMode::intersect) return false;
    pkx::BooleanOptions options;
    options.function = functionOf(mode);
    pkx::BooleanResults booleanResults;
    pkx::TrackResults tracking;
    lastError = PK_BODY_boolean_2(target ? target->bodyTag : 0, int(kernelTools.size()), kernelTools.data(), &options,
                                  &tracking, &booleanResults);
    // The tracking data is not read here, so it is released before the error test, for both
    // outcomes. The result record is still needed below, so each way out frees it itself.
    PK_TOPOL_track_r_f(&tracking);
    if (lastError != 0) {
        parasolid::logError(__FILE__, __LINE__);
        PK_boolean_r_f(&booleanResults);
        return false;
    }
    if (booleanResults.n_bodies > 0) {
        results = newList();
        for (int i = 0; i < booleanResults.n_bodies; ++i) {
            const int body = booleanResults.bodies[i];
            // A unite can come back as several bodies, of which only the target's is kept: with
            // target 40 and bodies 40 and 52, results holds just 40. A single body is taken
            // whatever its tag.
            if (mode == BooleanMode::unite && booleanResults.n_bodies > 1 && body != target->bodyTag) continue;
            results->push_back(std::make_shared<ParasolidBodyElement>(body));
        }
    }
    PK_boolean_r_f(&booleanResults);
    return true;
}

bool ParasolidBoolean::unite() {
    if (!bodyBoolean(BooleanMode::unite, tools)) return false;
    if (results && tools) {
        for (auto const& element : *results) {
            if (element->bodyTag != target->bodyTag) continue;
            // The list object is shared with whoever passed it to the constructor, so they see the
            // replaced entries too. The loop walks results, a separate list, so changing tools
            // does not disturb it.
            tools->assign(1, element);
        }
    }
    return true;
}

// Runs the kernel boolean on copies because it consumes its tools. Null and dead tools are not
// copied; if no copy results, bodyBoolean gets an empty list, reports success and leaves the
// target alone.
bool ParasolidBoolean::onCopies(BooleanMode mode) {
    auto copies = newList();
    if (tools)
        for (auto const& element : *tools)
            if (element && live(element->bodyTag))
                if (auto copy = ParasolidBodyElement::makeCopyOfBody(element->bodyTag)) copies->push_back(copy);
    const bool done = bodyBoolean(mode, copies);
    // A successful boolean has used up the copies, while a refused one can leave them behind. The
    // live test tells the two apart, so leftovers do not stay in the session.
    for (auto const& copy : *copies)
        if (live(copy->bodyTag) && PK_ENTITY_delete(1, &copy->bodyTag) != 0) parasolid::logError(__FILE__, __LINE__);
    return done;
}

bool ParasolidBoolean::subtract() { return onCopies(BooleanMode::subtract); }
bool ParasolidBoolean::intersect() { return onCopies(BooleanMode::intersect); }

void ParasolidBoolean::deleteLiveBodies(std::set<int> const& bodyTags) {
    // Liveness is asked anew at each tag's turn, as an earlier deletion may have changed it. A
    // failed deletion is logged and the rest still go on.
    for (int tag : bodyTags)
        if (live(tag) && PK_ENTITY_delete(1, &tag) != 0) parasolid::logError(__FILE__, __LINE__);
}

namespace parasolid {

ClashResult clashBodies(int targetBody, BodyElementList const& tools) {
    ClashResult result;
    std::vector<int> tags;
    if (tools)
        for (auto const& element : *tools)
            if (element && element->bodyTag != targetBody && live(element->bodyTag)) tags.push_back(element->bodyTag);
    // With no live tool other than the target there is nothing to test: the type stays 0,
    // testFailed stays false and both lists are empty.
    if (tags.empty()) return result;
    const float3 colour = getBodyColorAttributes(targetBody);
    pkx::ClashOptions options;
    int n = 0;
    pkx::Clash* clashes = nullptr;
    if (PK_TOPOL_clash(targetBody, int(tags.size()), tags.data(), nullptr, &options, &n, &clashes) != 0) {
        logError(__FILE__, __LINE__);
        PK_MEMORY_free(clashes);
        result.testFailed = true;
        return result;
    }
    // Taken from the first record whatever its type, so it can be nonzero while the filter below
    // leaves the clashing list empty; boolean() relies on that difference.
    if (n > 0) result.firstClashType = clashes[0].type;
    for (int i = 0; i < n; ++i) {
        if (clashes[i].type < 1 || clashes[i].type > 7) continue;
        // The index counts in tags, not in tools, because null, dead and target entries were left
        // out. For tools null, A, target, B the tags are A, B, and index 1 means B.
        const int body = tags[size_t(clashes[i].tool_index)];
        // One tool can appear in several clash records; it is listed once.
        const bool known = std::any_of(result.clashing->begin(), result.clashing->end(),
                                       [&](auto const& e) { return e->bodyTag == body; });
        if (known) continue;
        auto element = std::make_shared<ParasolidBodyElement>(body);
        // The colour goes onto the kernel body itself, before any boolean has run, and not only
        // onto the new element.
        setBodyColorAttributes(body, colour);
        element->visibility = Element::Visible;
        result.clashing->push_back(element);
    }
    PK_MEMORY_free(clashes);
    if (tools)
        for (auto const& element : *tools) {
            // Clashing tools were given new elements, so the match is by body tag and not by
            // pointer. Whatever does not match goes to others, null entries and the target's own
            // body included.
            const bool clashing = element && std::any_of(result.clashing->begin(), result.clashing->end(),
                                                         [&](auto const& e) { return e->bodyTag == element->bodyTag; });
            if (!clashing) result.others->push_back(element);
        }
    return result;
}

BodyElementList bodiesNotIn(BodyElementList const& first, BodyElementList const& second) {
    auto result = newList();
    if (!second) return result;
    // A missing list holds nothing, so a null first list lets the whole second list through.
    // Testing result as well removes repeats: first {4} and second {4, 7, 7} give {7}.
    auto holds = [](BodyElementList const& list, int tag) {
        return list && std::any_of(list->begin(), list->end(), [&](auto const& e) { return e && e->bodyTag == tag; });
    };
    for (auto const& element : *second)
        if (element && !holds(first, element->bodyTag) && !holds(result, element->bodyTag)) result->push_back(element);
    return result;
}

ElementBooleanResult boolean(BooleanMode mode, BodyElementList const& targets, BodyElementList const& tools) {
    ElementBooleanResult result;
    const std::string invalid = Localization::localized("Invalid Boolean Operation");
    if (!targets || targets->empty() || !tools || tools->empty() || !targets->front()) {
        result.error = invalid;
        return result;
    }
    auto const& target = targets->front();
    if (!live(target->bodyTag) || mode == BooleanMode::automatic || mode == BooleanMode::none) {
        result.error = invalid;
        return result;
    }
    pkx::BooleanOptions options;
    // The two modes without a kernel function were rejected above, so only a value outside the
    // enum reaches the unite fallback.
    options.function = (mode == BooleanMode::unite || mode == BooleanMode::subtract || mode == BooleanMode::intersect)
                           ? functionOf(mode)
                           : pkx::token::boolean_unite;
    const bool otherBody = std::any_of(tools->begin(), tools->end(),
                                       [&](auto const& tool) { return tool && tool->bodyTag != target->bodyTag; });
    if (!otherBody) {
        result.error = Localization::localized("Impossible Boolean Operation");
        return result;
    }
    ClashResult clash = clashBodies(target->bodyTag, tools);
    // Type 0 stands both for bodies that do not touch and for a test that failed; testFailed
    // decides which message the user gets.
    if (clash.firstClashType == 0) {
        result.error = clash.testFailed ? kernelRefusal()
                                        : Localization::localized("Impossible Boolean Operation: the bodies do not touch");
        return result;
    }
    std::vector<int> kernelTools;
    // An empty clashing list here means that a clash was reported but no record had a type from 1
    // to 7; then the full tool list is used.
    for (auto const& element : clash.clashing->empty() ? *tools : *clash.clashing)
        if (element) kernelTools.push_back(element->bodyTag);
    pkx::BooleanResults booleanResults;
    pkx::TrackResults tracking;
    const int code = PK_BODY_boolean_2(target->bodyTag, int(kernelTools.size()), kernelTools.data(), &options,
                                       &tracking, &booleanResults);
    PK_TOPOL_track_r_f(&tracking);
    if (code != 0) {
        logError(__FILE__, __LINE__);
        result.error = kernelRefusal();
        PK_boolean_r_f(&booleanResults);
        return result;
    }
    // A boolean that succeeds without leaving a body ends with an empty list and no error, so
    // callers have to check both.
    for (int i = 0; i < booleanResults.n_bodies; ++i)
        result.bodies.push_back(std::make_shared<ParasolidBodyElement>(booleanResults.bodies[i]));
    PK_boolean_r_f(&booleanResults);
    const float3 colour = target->color();
    for (auto const& element : result.bodies) element->setColor(colour);
    return result;
}

}  // namespace parasolid
}  // namespace zp
