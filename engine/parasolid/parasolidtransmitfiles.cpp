#include "engine/parasolid/parasolidtransmitfiles.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/exportfailure.h"
#include "engine/parasolid/frustrum.h"
#include "engine/parasolid/importedbodies.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/tempfile.h"
#include "kernel/pk.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace zp::parasolid {

std::optional<int> transmitFormatOfPath(std::string const& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".x_t" || extension == ".xmt_txt") return pkx::token::transmit_text;
    if (extension == ".x_b" || extension == ".xmt_bin") return pkx::token::transmit_binary;
    return std::nullopt;
}

namespace {

// Why a transmit file the kernel refused gives nothing: the kernel reads only the files it
// wrote itself, which name it in their header. Every transmit file, whoever wrote it,
// opens with the same line of letters; without it the file is none at all.
ImportRefusal refusalOfUnreadFile(std::string const& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::string head(8192, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    if (head.find_first_not_of(" \t\r\n") == std::string::npos) return {ImportRefusal::Reason::EmptyOrCutShort};
    if (head.rfind("**ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0) != 0) return {ImportRefusal::Reason::NotTransmit};
    const size_t headerEnd = head.find("**END_OF_HEADER");
    if (head.substr(0, headerEnd).find("KERNEL=morvel;") == std::string::npos) return {ImportRefusal::Reason::OtherSystem};
    return {ImportRefusal::Reason::Damaged};
}

}  // namespace

int importParasolidFile(std::string const& path, ImportRefusal* refusal) {
    const auto format = transmitFormatOfPath(path);
    if (!format) return 1;
    std::vector<int> bodies;
    {
        // The receive and the flattening run as one kernel sequence; the document
        // lock is taken only afterwards, so no other thread waits on both at once.
        KernelHold hold;
        pkx::ReceiveOptions options;
        options.format = *format;
        int n = 0;
        int* parts = nullptr;
        if (const int code = PK_PART_receive(path.c_str(), &options, &n, &parts); code != 0) {
            logError(__FILE__, __LINE__);
            if (refusal) *refusal = refusalOfUnreadFile(path);
            return code;
        }
        ScopeGuard release([&] { PK_MEMORY_free(parts); });
        bodies = bodiesOfReceivedParts(n, parts);
    }
    if (bodies.empty()) {
        if (refusal) *refusal = {ImportRefusal::Reason::NothingInside};
        return pkx::err::not_transmit;
    }
    addImportedBodies(bodies);
    return 0;
}

bool exportParasolidFile(std::string const& path, ExportOptions::Parasolid const& options, ExportRefusal* refusal) {
    auto refuse = [refusal](ExportRefusal why) { return refuseExport(refusal, std::move(why)) != 0; };
    auto database = Engine::shared().database;
    if (!database) return refuse({ExportRefusal::Reason::NothingInProject});
    if (auto nothing = nothingToExport(collectExportContents(), options.onlyVisibleEntities, false))
        return refuse(*nothing);
    return database->perform([&](std::shared_ptr<Database> const& document) {
        std::vector<int> bodies;
        for (auto const& element : document->elements) {
            if (options.onlyVisibleEntities && !element->isVisible()) continue;
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element)) bodies.push_back(body->bodyTag);
        }
        const auto format = transmitFormatOfPath(path);
        if (!format) return refuse({ExportRefusal::Reason::KernelRefused, 0, "not a transmit file extension"});
        // Written beside the target and renamed over it: a failed write leaves the target as it was.
        auto folder = exportFolderOf(path);
        if (!folder) return refuse(notWritten(ENOENT));
        TempFile side(*folder, ".morvel-export-");
        if (!side.created()) return refuse(notWritten(side.error));
        // The file goes to others: its header names it as saved, not the private file.
        const FrustrumHeaderName named(side.path.string(), std::filesystem::path(path).filename().string());
        pkx::TransmitOptions transmit;
        transmit.format = *format;
        errno = 0;
        if (PK_PART_transmit(int(bodies.size()), bodies.data(), side.path.c_str(), &transmit) != 0) {
            const int systemError = errno;
            logError(__FILE__, __LINE__);
            return refuse(kernelExportRefusal(systemError));
        }
        if (!side.moveTo(path)) return refuse(notWritten(side.error));
        return false;
    });
}

}  // namespace zp::parasolid
