// A child process for the crash test: it opens a new project and makes a seeded
// sequence of edits through the engine (extrudes with automatic booleans, renames,
// deletions of several elements, hide-others, show-all, undo, redo), and after each
// finished command appends the model it holds to a log. Usage:
//   morvel_store_crash_child <projects root> <seed> <commands> <log file>
#include "tests/engine/crash/modelsummary.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/undomanager.h"
#include "tests/support/faultyvfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace zp;

namespace {

// One whole line per write, so a kill never leaves half a line behind.
void logLine(int fd, std::string line) {
    line += '\n';
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) std::_Exit(3);
}

Contour square(double x, double y, double side) {
    Contour contour;
    const double2 corners[] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (int i = 0; i < 4; ++i) contour.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    return contour;
}

// What the extrude tool commits: the change lives between two marks, and the command
// goes from one to the other.
void extrude(std::mt19937& random) {
    auto& engine = Engine::shared();
    std::uniform_real_distribution<double> place(-0.02, 0.02), size(0.004, 0.015), height(0.002, 0.02);
    const double x = place(random), y = place(random), side = size(random), distance = height(random);
    const double z = std::uniform_int_distribution<int>(0, 2)(random) * 0.005;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        auto kernel = engine.kernel;
        const int start = kernel->makePmark();
        auto plane = std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, z}, {1, 0, 0}, {0, 0, 1}));
        auto result = parasolid::extrudeWithBoolean({square(x, y, side)}, plane, BooleanMode::automatic,
                                                    document->getAllParasolidVisibleElements(), false, distance, 0);
        if (result.error) {
            kernel->gotoPmark(start);
            return;
        }
        const int end = kernel->makePmark();
        kernel->gotoPmark(start);
        auto goTo = [kernel](int mark) {
            return [kernel, mark](std::shared_ptr<Database> const& d) {
                d->updateDatabaseByParasolidRollbackDelta(kernel->gotoPmark(mark));
                d->rebuildGPUVertexBuffer();
            };
        };
        engine.undoManager->addUndoOperation(goTo(end), goTo(start));
    });
}

std::vector<ZephanId> someElements(std::mt19937& random, std::size_t most) {
    auto ids = Engine::shared().database->perform([](std::shared_ptr<Database> const& document) {
        std::vector<ZephanId> all;
        for (auto const& e : document->elements) all.push_back(e->zephanId);
        return all;
    });
    std::shuffle(ids.begin(), ids.end(), random);
    if (ids.size() > most) ids.resize(most);
    return ids;
}

void runCommand(std::mt19937& random, int index) {
    auto& engine = Engine::shared();
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 32) {
        extrude(random);
    } else if (kind < 47) {
        for (auto const& id : someElements(random, 1)) engine.renameElement(id, "Renamed " + std::to_string(index));
    } else if (kind < 60) {
        auto ids = someElements(random, std::uniform_int_distribution<std::size_t>(1, 3)(random));
        engine.deleteElements(ids.data(), ids.size());
    } else if (kind < 67) {
        for (auto const& id : someElements(random, 1)) engine.hideOthers(id);
    } else if (kind < 73) {
        engine.showAll();
    } else if (kind < 88) {
        engine.undoManager->undo();
    } else {
        engine.undoManager->redo();
    }
    drainMainQueue();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <projects root> <seed> <commands> <log file>\n", argv[0]);
        return 2;
    }
    const int log = ::open(argv[4], O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log < 0) return 2;
    std::mt19937 random(unsigned(std::stoul(argv[2])));
    const int commands = std::stoi(argv[3]);

    // A kill loses nothing the process wrote (the system keeps it); syncs guard only
    // against power loss, so they are counted but not waited for.
    test::FaultyVfs noSyncs(false);
    auto& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.projectManager.setProjectsFolder(argv[1]);
    engine.startEngine();
    const std::string path = engine.createNewProject("Crash test");
    if (path.empty() || !engine.openProjectStep1LoadFromDB(path)) return 4;
    engine.openProjectStep2UpdateUI();
    drainMainQueue();
    logLine(log, "project " + path);
    logLine(log, "done 0 " + test::summarize(*engine.database->database));
    for (int i = 1; i <= commands; ++i) {
        runCommand(random, i);
        logLine(log, "done " + std::to_string(i) + " " + test::summarize(*engine.database->database));
    }
    ::close(log);
    // Ends without closing the project, like a quit: nothing more is written.
    std::_Exit(0);
}
