// A child process that holds one project open, as a second instance of the program in
// another session would, until it is killed. It writes "open" on standard output once
// the project is open and its first sketch is stored, or "refused" when the project
// could not be opened. Usage:
//   morvel_project_holder <projects root> <project folder>
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace zp;

namespace {

void say(std::string line) {
    line += '\n';
    if (::write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <projects root> <project folder>\n", argv[0]);
        return 2;
    }
    // Never outlives the test that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 2;
    auto& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    // The library's folders without the start's tidying: what the test staged stays.
    const std::string root = argv[1];
    engine.projectManager.rootFolder = root;
    engine.projectManager.documentsFolder = root + "/documents";
    engine.projectManager.stagingFolder = root + "/staging";
    engine.startEngine();
    if (!engine.openProjectStep1LoadFromDB(argv[2])) {
        say("refused");
        return 1;
    }
    engine.openProjectStep2UpdateUI();
    drainMainQueue();
    say("open");
    for (;;) ::pause();
}
