// A body element cut in two by a sheet element: pieces that keep a body tag keep
// their element; new pieces get new visible elements in the cut body's colour.
#include "engine/parasolid/parasolidsection.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidredundant.h"
#include "kernel/pkedits.h"

namespace zp {

// Expects the caller to hold the document lock. A null body or document gives empty lists with no
// error, so an absent error alone does not prove a cut.
SplitBodyResult parasolid::splitBodyWithSheet(std::shared_ptr<Database> const& document,
                                              std::shared_ptr<ParasolidBodyElement> const& body, int sheetTag) {
    SplitBodyResult result;
    result.database = document;
    if (!body || !document) return result;
    pkx::SectionOptions options;
    if (parasolid::hasFacetGeometry(body->bodyTag)) options.token3 = 26621;
    // Read before the cut, because new pieces take this colour and the body's tag may afterwards
    // name just one of the pieces.
    const float3 colour = parasolid::getBodyColorAttributes(body->bodyTag);
    pkx::TrackResults tracking;
    pkx::SectionResults section;
    // Runs on both returns below, so the front and back arrays stay readable until the pieces have
    // been placed.
    ScopeGuard release([&] { PK_section_2_r_f(&section); });
    const int code = PK_BODY_section_with_sheet_2(body->bodyTag, sheetTag, &options, &tracking, &section);
    PK_ENTITY_track_r_f(&tracking);
    // A cut that fails and a sheet that passes the body by share one message; missed is true only
    // for the second, where the kernel reports no error.
    if (code != 0 || section.status == pkx::token::section_no_cut) {
        parasolid::logError(__FILE__, __LINE__);
        result.error = Localization::localized("Modelling operation impossible");
        result.missed = code == 0;
        return result;
    }
    // Sorts one piece: a tag the document already knows reuses its element and stays out of
    // newBodies.
    auto place = [&](int tag, std::vector<std::shared_ptr<ParasolidBodyElement>>& side) {
        if (auto element = document->findParasolidElementByTag(tag)) {
            parasolid::deleteRedundantTopology(tag);
            side.push_back(element);
            return;
        }
        auto element = std::make_shared<ParasolidBodyElement>(tag);
        parasolid::deleteRedundantTopology(tag);
        parasolid::setBodyColorAttributes(tag, colour);
        element->visibility = Element::Visible;
        side.push_back(element);
        result.newBodies.push_back(element);
    };
    // If body 40 splits into front 40 and back 57, frontBodies gets the existing element, while
    // the new element for 57 goes into both backBodies and newBodies.
    for (int i = 0; i < section.n_front; ++i) place(section.front[i], result.frontBodies);
    for (int i = 0; i < section.n_back; ++i) place(section.back[i], result.backBodies);
    return result;
}

SplitBodyResult ParasolidBodyElement::splitBodyWithSheet(std::shared_ptr<ParasolidBodyElement> const& body,
                                                         std::shared_ptr<ParasolidBodyElement> const& sheet) {
    // With no open database the result is empty, with neither error nor database set.
    auto database = Engine::shared().database;
    if (!database) return {};
    return database->perform([&](std::shared_ptr<Database> const& document) {
        return parasolid::splitBodyWithSheet(document, body, sheet ? sheet->bodyTag : 0);
    });
}

}  // namespace zp
