// The controller's project flows: opening a project off the main thread, a new
// project with or without one open, and closing the open one.
#include "bridge/control/zephancontrol.h"

#include "app/projects/projectfolders.h"
#include "app/view3d/vertexbufferstore.h"
#include "bridge/enginecalls.h"
#include "bridge/utf8text.h"
#include "engine/base/log.h"
#include "engine/localization.h"
#include "engine/projectlock.h"
#include "engine/readablename.h"

#include <QFile>
#include <QMetaObject>

#include <cstdio>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

QString openElsewhereMessage(QString const& name) {
    QString text = localized(
        "“{}” is open in Morvel in another session or on another computer. Close it there to open it here.");
    return text.replace(QStringLiteral("{}"), QString::fromStdString(zp::readableName(name.toStdString())));
}

}  // namespace

Project ZephanControl::projectFromFolder(QString const& folder) { return ::projectFromFolder(folder); }

void ZephanControl::startInBackground(std::function<std::function<void()>()> job) {
    if (!backgroundJobs_) {
        backgroundJobs_ = std::make_unique<QThreadPool>();
        // One at a time: the engine holds one document.
        backgroundJobs_->setMaxThreadCount(1);
        backgroundJobs_->setThreadPriority(QThread::LowPriority);
    }
    backgroundJobs_->start([this, job = std::move(job)] {
        auto finish = job();
        // Posted events die with the controller, so a late answer reaches nothing.
        QMetaObject::invokeMethod(
            this,
            [this, finish = std::move(finish)] {
                if (finish) finish();
                startWaitingImports();
            },
            Qt::QueuedConnection);
    });
}

bool ZephanControl::openProjectInBackground(Project project, std::function<void(bool opened)> finished,
                                            std::optional<ErrorMessage> failure) {
    if (openingProject_) return false;
    openingProject_ = true;
    startInBackground([this, project = std::move(project), finished = std::move(finished),
                       failure = std::move(failure)]() mutable {
        const bool opened = engine_->openProjectStep1LoadFromDB(project.id.toStdString());
        // Refused because another program (another session, another machine) has it open.
        const bool openElsewhere =
            !opened && zp::projectHolder(QFile::encodeName(project.path).toStdString()) == zp::ProjectHolder::Other;
        return std::function<void()>([this, opened, openElsewhere, project = std::move(project),
                                      finished = std::move(finished), failure = std::move(failure)] {
            openingProject_ = false;
            if (opened) {
                engine_->openProjectStep2UpdateUI();
                setCurrentProject(project);
                setCurrentProjectName(project.name);
            } else if (failure) {
                setFilesErrorMessage(failure);
            } else if (openElsewhere) {
                setFilesErrorMessage(ErrorMessage{localized("Open Project"), openElsewhereMessage(project.name)});
            } else {
                setFilesErrorMessage(ErrorMessage{localized("Open Project"), localized("Impossible open the project")});
            }
            if (finished) finished(opened);
        });
    });
    return true;
}

void ZephanControl::openProject(Project project) {
    const bool started = openProjectInBackground(std::move(project), [this](bool opened) {
        if (opened) setIsProjectPickerPresented(false);
        setLongOperationRunning(false);
    });
    if (started) setLongOperationRunning(true);
}

void ZephanControl::newProject() {
    if (isBusyWithFiles()) return;
    if (!isProjectPickerPresented_) {
        closeCurrentProject();
        // The engine's last reports of the closed project come first.
        QTimer::singleShot(50, this, [this] { newProject(); });
        return;
    }
    const std::string path = engine_->createNewProject("");
    const auto folder = decodeUtf8(path);
    if (path.empty() || !folder) {
        setFilesErrorMessage(ErrorMessage{localized("New..."), localized("Impossible to create a new project")});
        return;
    }
    openMadeProject(projectFromFolder(*folder),
                    ErrorMessage{localized("New..."), localized("Impossible to create a new project")});
}

void ZephanControl::openMadeProject(Project project, ErrorMessage failure) {
    const QString id = project.id;
    auto discard = [this, id] { engine_->discardNewProject(id.toStdString()); };
    // The made project's own failure is the one told.
    const bool started = openProjectInBackground(
        std::move(project),
        [this, discard](bool opened) {
            if (opened)
                setIsProjectPickerPresented(false);
            else
                discard();
            setLongOperationRunning(false);
        },
        failure);
    if (started) return setLongOperationRunning(true);
    discard();
    setFilesErrorMessage(failure);
    setLongOperationRunning(false);
}

void ZephanControl::adoptRestoredProjects(std::function<void()> adopted) {
    if (adopting_) return;
    // Listed here, so that an archive Move to Bin puts beside the projects on its way
    // to the Trash is never among them.
    std::vector<std::string> archives = engine_->restoredArchives();
    if (archives.empty()) return;
    adopting_ = true;
    startInBackground([this, archives = std::move(archives), adopted = std::move(adopted)] {
        const zp::RestoredArchives restored = engine_->adoptRestoredProjects(archives);
        return std::function<void()>([this, restored, adopted] {
            adopting_ = false;
            QStringList refusals;
            for (auto const& refused : restored.refused)
                refusals << QString::fromStdString(zp::importRefusalMessage(refused.refusal, refused.fileName));
            if (!refusals.isEmpty())
                setFilesErrorMessage(ErrorMessage{localized("Import"), refusals.join(QLatin1Char('\n'))});
            if (restored.adopted > 0 && adopted) adopted();
        });
    });
}

void ZephanControl::dropElementList() {
    elementListTimer_.stop();
    pendingElements_.clear();
    setElementsDescriptions({});
}

void ZephanControl::closeCurrentProject() {
    if (isProjectPickerPresented_) return;
    closeProjectWritingThumbnail();
    setIsProjectPickerPresented(true);
}

void ZephanControl::closeProjectForQuit() {
    if (!isProjectPickerPresented_) closeProjectWritingThumbnail();
}

void ZephanControl::closeProjectWritingThumbnail() {
    // The thumbnail shows what the store holds: the view shows changes it may not hold.
    const auto unsaved = engine_->whyChangesAreUnsaved();
    const QString name = currentProjectName_;
    if (auto path = decodeUtf8(engine_->thumbnailPath())) {
        // Without one, the project's next opening draws it from what was stored.
        if (unsaved) QFile::remove(*path);
        else requestScreenshot(*path);
    } else {
        ::zp::logLine(::zp::LogLayer::bridge, "Thumbnail skipped: its path is not valid UTF-8");
    }
    engine_->closeProject();
    if (unsaved)
        setFilesErrorMessage(ErrorMessage{localized("Changes could not be saved"),
                                          localized("The last changes to “%1” could not be saved: %2")
                                              .arg(QString::fromStdString(zp::readableName(name.toStdString())),
                                                   QString::fromStdString(*unsaved))});
    store_->releaseEngineGeometry();
    dropElementList();
    // An open keypad belongs to the closed project's panel; left open it would take every key of the next one.
    setShowKeyPadInputId(std::nullopt);
}
