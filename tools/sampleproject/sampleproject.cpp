// Makes the bundled sample project "sample-beta1.zip" with the engine itself: a
// new project whose sketch holds a rectangle, extruded into a block, packed as
// the folder "sample-beta1".
// The block takes the interface's default body colour from the colour catalogue, as a
// body modelled in the window does; the engine alone knows no colours.
// Its tile shows the block before it is first opened: the thumbnail the window drew
// of this block goes in with it.
// Usage: morvel_sampleproject <archive> <work folder> <resource folder> <colour catalogue> <thumbnail>.
#include "app/projects/ziptree.h"
#include "engine/base/dispatch.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/inputmode.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/inputmanagerwithselection.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// A click straight down the z axis onto the XY plane, where the first sketch lies.
// Selection tools pick what the pointer hovers, so the pointer moves there first.
void clickAt(zp::Engine& engine, float x, float y) {
    engine.pointerMoved(zp::TouchEvent::Source::Pointer, {x, y, 1}, {0, 0, -1}, 0, 1e-4f);
    if (auto tool = std::dynamic_pointer_cast<zp::InputManagerWithSelection>(engine.inputManager))
        tool->taskQueue.waitUntilIdle();
    zp::drainMainQueue();
    engine.pointerClick(zp::TouchEvent::Source::Pointer, {x, y, 1}, {0, 0, -1}, 0, 1e-4f);
    zp::drainMainQueue();
}

// The light scheme's default body colour, "#RRGGBBAA" in the catalogue.
std::optional<zp::float4> defaultBodyColour(fs::path const& catalogue) {
    std::ifstream in(catalogue);
    const auto root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.contains("mvlBodyDefault")) return std::nullopt;
    const auto text = root["mvlBodyDefault"].value("light", std::string());
    if (text.size() != 9 || text[0] != '#') return std::nullopt;
    unsigned long value = 0;
    try {
        std::size_t used = 0;
        value = std::stoul(text.substr(1), &used, 16);
        if (used != 8) return std::nullopt;
    } catch (std::exception const&) {
        return std::nullopt;
    }
    auto channel = [value](int shift) { return float((value >> shift) & 0xff) / 255.0f; };
    return zp::float4{channel(24), channel(16), channel(8), 1.0f};
}

int fail(const char* what) {
    std::fprintf(stderr, "sample project: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6)
        return fail(
            "usage: morvel_sampleproject <archive> <work folder> <resource folder> <colour catalogue> <thumbnail>");
    const auto colour = defaultBodyColour(argv[4]);
    if (!colour) return fail("cannot read the default body colour");
    const fs::path archive = argv[1];
    const fs::path work = fs::path(argv[2]) / "sample-work";
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work, error);
    if (error) return fail("cannot make the work folder");

    auto& engine = zp::Engine::shared();
    engine.resourcePath = argv[3];  // the tools' manipulator meshes
    engine.projectManager.setProjectsFolder(work.string());
    engine.startEngine();
    engine.configuration.bodyDefaultColor = *colour;
    const std::string folder = engine.createNewProject("Sample Block");
    if (folder.empty() || !engine.openProjectStep1LoadFromDB(fs::path(folder).filename().string()))
        return fail("cannot make the project");
    engine.openProjectStep2UpdateUI();
    zp::drainMainQueue();

    // A 40 x 30 mm rectangle around the origin, extruded 20 mm.
    engine.setInputModeAndSubMode(zp::input_mode::Sketch, 4);
    zp::drainMainQueue();
    clickAt(engine, -0.02f, -0.015f);
    clickAt(engine, 0.02f, 0.015f);
    engine.setInputModeAndSubMode(zp::input_mode::Extrude, zp::input_submode::ExtrudeAutomatic);
    zp::drainMainQueue();
    clickAt(engine, 0.0f, 0.0f);
    engine.setValueToUniqueInput(7, 0.02);
    zp::drainMainQueue();
    engine.confirm();
    zp::drainMainQueue();
    const bool madeBody = engine.database->perform([](std::shared_ptr<zp::Database> const& document) {
        for (auto const& element : document->elements)
            if (std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element)) return true;
        return false;
    });
    engine.closeProject();
    if (!madeBody) return fail("the sketch or the block was not made");

    const fs::path root = work / "zip";
    fs::create_directories(root, error);
    fs::rename(folder, root / "sample-beta1", error);
    if (error) return fail("cannot move the project");
    fs::copy_file(argv[5], root / "sample-beta1" / "thumbnail.png", fs::copy_options::overwrite_existing, error);
    if (error) return fail("cannot copy the thumbnail");
    std::string reason;
    fs::remove(archive, error);
    if (!writeZipTree(root, "sample-beta1", archive, reason)) return fail(reason.c_str());
    fs::remove_all(work, error);
    return 0;
}
