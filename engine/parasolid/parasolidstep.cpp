/*
 * Writes the document's bodies to a STEP file and reads such a file back as new bodies, both
 * through the PsStepApi translator. Each direction first resets the shared translator options,
 * sets its own, silences messages and checks that the libraries' versions match. Export gathers
 * body tags under the document lock, writes them to a side file and moves that onto the target
 * path. Import reads, flattens and checks the bodies while holding the kernel, then lets go and
 * adds them to the document. Success is 0; a refusal goes out through the optional pointer.
 */
#include "engine/parasolid/parasolidstep.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/exportfailure.h"
#include "engine/parasolid/importedbodies.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/tempfile.h"
#include "kernel/pk.h"
#include "kernel/psstep.h"
#include "kernel/stepnesting.h"

#include <cerrno>
#include <vector>

namespace zp::parasolidstep {

namespace {

void silent(const char*) {}
void ignoreStatus(const PSSTEP_Status&) {}

// Replaces every message callback with one that does nothing. Failures are therefore seen only
// through return codes, exceptions and the read report.
void silence(PsStepApi& translator) {
    MessageHandler* handler = translator.GetMessageHandler(true);
    handler->RegisterErrorCallback(silent);
    handler->RegisterWarningCallback(silent);
    handler->RegisterInfoCallback(silent);
    handler->RegisterDebugCallback(silent);
    translator.SetStatusCallBack(ignoreStatus);
}

// Both parts matter: the query itself must succeed and it must report that all versions are the
// same.
bool librariesAgree() {
    SPAXVersion version;
    bool allSame = false;
    return SPAXVersion::api_get_version(version, allSame) == 0 && allSame;
}

// Called after a read has failed, so even a report that names no problem becomes Damaged, with the
// number of unread entities. A file nested too deeply carries the depth limit instead.
ImportRefusal refusalOf(PSSTEP_ReadReport const& report) {
    switch (report.problem) {
    case PSSTEP_ReadProblem::empty_or_cut_short: return {ImportRefusal::Reason::EmptyOrCutShort};
    case PSSTEP_ReadProblem::not_step: return {ImportRefusal::Reason::NotStep};
    case PSSTEP_ReadProblem::nothing_inside: return {ImportRefusal::Reason::NothingInside};
    case PSSTEP_ReadProblem::nested_too_deep: return {ImportRefusal::Reason::NestedTooDeep, stepnesting::kDeepest};
    case PSSTEP_ReadProblem::damaged:
    case PSSTEP_ReadProblem::none: break;
    }
    return {ImportRefusal::Reason::Damaged, report.unreadEntities};
}

// Bodies that fail the kernel's check: a damaged file can read without a word and still
// give faces that do not meet.
int unsoundBodies(std::vector<int> const& bodies) {
    int unsound = 0;
    for (int body : bodies) {
        pkx::CheckOptions options;
        // One fault is enough to reject a body, so the check is not asked to list more.
        options.max_faults = 1;
        int n = 0;
        pkx::Fault* faults = nullptr;
        const int code = PK_BODY_check(body, &options, &n, &faults);
        PK_MEMORY_free(faults);
        // A check that cannot run counts the same as a fault. The total is of bodies, not of
        // faults.
        if (code != 0 || n > 0) ++unsound;
    }
    return unsound;
}

}  // namespace

int exportFile(std::string const& path, ExportOptions::Step const& options, ExportRefusal* refusal) {
    PsStepApi translator;
    // The options are not part of the translator object, so settings from an earlier import or
    // export would otherwise carry over.
    PSSTEP_OPTION::ResetOptions();
    PSSTEP_OPTION::PSSTEP_SetWriteAP242(true);
    PSSTEP_OPTION::PSSTEP_SetConvSolidToSolid(true);
    PSSTEP_OPTION::PSSTEP_SetPsToStepAttribTransfOpt(true);
    PSSTEP_OPTION::PSSTEP_SetTranslateUserDefinedAttributes(true);
    silence(translator);
    if (!librariesAgree())
        return parasolid::refuseExport(refusal, {ExportRefusal::Reason::KernelRefused, 0, "PsStepApi version"});

    std::vector<int> bodies;
    if (auto database = Engine::shared().database) {
        database->perform([&](std::shared_ptr<Database> const& document) {
            // Elements of other kinds drop out at the cast. Hidden bodies are left out only when
            // the options ask for visible ones.
            for (auto const& element : document->elements) {
                if (options.onlyVisibleEntities && !element->isVisible()) continue;
                if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element)) bodies.push_back(body->bodyTag);
            }
        });
    }
    // The contents are examined again only to explain the empty result; NothingInProject stands in
    // when no more specific reason is found.
    if (bodies.empty()) {
        const auto nothing = nothingToExport(parasolid::collectExportContents(), options.onlyVisibleEntities, false);
        return parasolid::refuseExport(refusal,
                                       nothing.value_or(ExportRefusal{ExportRefusal::Reason::NothingInProject}));
    }

    auto folder = exportFolderOf(path);
    if (!folder) return parasolid::refuseExport(refusal, parasolid::notWritten(ENOENT));
    // Nothing here writes to path until the translator has succeeded, so a refused write leaves a
    // file already there as it was.
    TempFile side(*folder, ".morvel-export-");
    if (!side.created()) return parasolid::refuseExport(refusal, parasolid::notWritten(side.error));
    try {
        const SPAIFile file(side.path.c_str());
        // Cleared so that the refusal below is built from an error raised during this write and
        // not from a stale one.
        errno = 0;
        if (translator.Write(int(bodies.size()), bodies.data(), file) != 0)
            return parasolid::refuseExport(refusal, parasolid::kernelExportRefusal(errno));
    } catch (std::exception const&) {
        return parasolid::refuseExport(refusal, parasolid::notWritten(EINVAL));
    }
    if (!side.moveTo(path)) return parasolid::refuseExport(refusal, parasolid::notWritten(side.error));
    return 0;
}

int importFile(std::string const& path, ImportRefusal* refusal) {
    // Lets each failure return in one statement; the caller may pass a null pointer when only the
    // return code matters.
    auto refuse = [&](ImportRefusal why) {
        if (refusal) *refusal = why;
        return 1;
    };
    PsStepApi translator;
    PSSTEP_OPTION::ResetOptions();
    PSSTEP_OPTION::PSSTEP_SetStepToPsAttribTransfOpt(true);
    silence(translator);
    if (!librariesAgree()) return refuse({ImportRefusal::Reason::Damaged});

    std::vector<int> bodies;
    {
        // Read and flatten as one kernel sequence; the document lock comes after.
        KernelHold hold;
        int n = 0;
        int* parts = nullptr;
        // Set before the read so that every way out of the block frees the array. It frees only
        // the list of parts, not the parts themselves.
        ScopeGuard release([&] { PK_MEMORY_free(parts); });
        try {
            const SPAIFile file(path.c_str());
            if (translator.Read(file, &n, &parts) != 0) return refuse(refusalOf(translator.ReadReport()));
        } catch (std::exception const&) {
            return refuse({ImportRefusal::Reason::Damaged});
        }
        bodies = parasolid::bodiesOfReceivedParts(n, parts);
        if (bodies.empty()) return refuse({ImportRefusal::Reason::NothingInside});
        // One unsound body refuses the whole file. If 2 of 5 fail, all 5 are deleted so that none
        // lingers in the kernel, and the refusal carries the number 2.
        if (const int unsound = unsoundBodies(bodies); unsound > 0) {
            if (PK_ENTITY_delete(int(bodies.size()), bodies.data()) != 0) parasolid::logError(__FILE__, __LINE__);
            return refuse({ImportRefusal::Reason::UnsoundBodies, unsound});
        }
    }
    // Outside the block on purpose: the kernel hold has ended by now, so it is not kept while the
    // document lock is awaited.
    parasolid::addImportedBodies(bodies);
    return 0;
}

}  // namespace zp::parasolidstep
