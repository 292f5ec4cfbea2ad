// A child process for the library kill test: it starts as the program does on the data
// folder of $XDG_DATA_HOME, writes "ready" on standard output, and then runs one flow
// that adds a project to the library, or writes an export, until it is done or killed.
// Usage:
//   morvel_library_kill_child import <file>        a model file or an archive, from the browser
//   morvel_library_kill_child duplicate <project folder>
//   morvel_library_kill_child export <STEP file>   imported first; "ready" as the export starts
#include "app/projects/folderoperations.h"
#include "app/projects/projectfolders.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/privatetemporaryfolder.h"
#include "bridge/qtbridge.h"
#include "bridge/qtmainqueue.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Morvel"));
    installQtMainQueue();

    auto& engine = zp::Engine::shared();
    engine.kernel = std::make_shared<zp::KernelServices>();
    engine.bridge = std::make_shared<zp::QtBridge>();
    const auto root = projectsRoot();
    if (!root || !QDir().mkpath(*root)) return 3;
    EngineForwarder calls;
    calls.setDocumentsFolder(root->toStdString());
    calls.setTemporaryFolder(privateTemporaryFoldersParent().toStdString());
    engine.startEngine();
    ZephanControl control(calls);
    control.setIsProjectPickerPresented(true);

    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    auto waitUntil = [&](std::function<bool()> const& over) {
        QElapsedTimer clock;
        clock.start();
        while (!over() && clock.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    bool done = false;
    if (what == QLatin1String("export")) {
        control.importFile(path, [&] { done = true; });
        waitUntil([&] { return done && !control.longOperationRunning() && !control.isBusyWithFiles(); });
    }

    static const char ready[] = "ready\n";
    if (::write(STDOUT_FILENO, ready, sizeof ready - 1) != ssize_t(sizeof ready - 1)) return 4;

    if (what == QLatin1String("export")) {
        control.runExport(QStringLiteral("Exporting Step file..."), QStringLiteral("step"),
                          [&](QString const& to) { return control.exportStep(to, zp::ExportOptions::Step{}); });
        waitUntil([&] { return control.exportableProject() || control.filesErrorMessage(); });
        return control.exportableProject() ? 0 : 5;
    }
    if (what == QLatin1String("duplicate")) {
        Projects projects;
        duplicateProject(projects, projectFromFolder(path));
        return 0;
    }
    if (what != QLatin1String("import")) return 2;
    control.importFile(path, [&] { done = true; });
    waitUntil([&] { return done && !control.longOperationRunning() && !control.isBusyWithFiles(); });
    return control.filesErrorMessage() ? 5 : 0;
}
