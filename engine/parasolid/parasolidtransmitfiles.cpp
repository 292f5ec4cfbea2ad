#include "engine/parasolid/parasolidtransmitfiles.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/importedbodies.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/tempfile.h"
#include "kernel/pk.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zp::parasolid {

std::optional<int> transmitFormatOfPath(std::string const& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".x_t" || extension == ".xmt_txt") return pkx::token::transmit_text;
    if (extension == ".x_b" || extension == ".xmt_bin") return pkx::token::transmit_binary;
    return std::nullopt;
}

int importParasolidFile(std::string const& path) {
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
            return code;
        }
        ScopeGuard release([&] { PK_MEMORY_free(parts); });
        bodies = bodiesOfReceivedParts(n, parts);
    }
    addImportedBodies(bodies);
    return 0;
}

bool exportParasolidFile(std::string const& path, ExportOptions::Parasolid const& options) {
    auto database = Engine::shared().database;
    if (!database) return true;
    return database->perform([&](std::shared_ptr<Database> const& document) {
        std::vector<int> bodies;
        for (auto const& element : document->elements) {
            if (options.onlyVisibleEntities && !element->isVisible()) continue;
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element)) bodies.push_back(body->bodyTag);
        }
        const auto format = transmitFormatOfPath(path);
        if (!format) return true;
        // Written beside the target and renamed over it: a failed write leaves the target as it was.
        auto folder = exportFolderOf(path);
        if (!folder) return true;
        TempFile side(*folder, ".morvel-export-");
        if (!side.created()) return true;
        pkx::TransmitOptions transmit;
        transmit.format = *format;
        if (PK_PART_transmit(int(bodies.size()), bodies.data(), side.path.c_str(), &transmit) != 0) {
            logError(__FILE__, __LINE__);
            return true;
        }
        return !side.moveTo(path);
    });
}

}  // namespace zp::parasolid
