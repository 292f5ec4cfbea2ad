/*
 * Sets up crash recording for this run and delivers the reports of earlier ones. start checks the
 * user's choice, then the endpoint, installs the handler and queues sendPendingReports on the
 * event loop. A reader thread parses, symbolises and scrubs the files, then hands the finished
 * bodies back to the reporter's own thread, where post uploads them. inFlight_ is touched only on
 * that thread and decides when pendingReportsSent is emitted.
 */
#include "app/services/crashreporter.h"

#include "app/services/crashhandler.h"
#include "app/services/crashreport.h"
#include "app/services/crashsymbols.h"
#include "app/services/serviceline.h"
#include "app/services/usersettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

#ifndef MORVEL_BUILD_NUMBER
#define MORVEL_BUILD_NUMBER ""
#endif
#ifndef MORVEL_VERSION_HASH
#define MORVEL_VERSION_HASH ""
#endif

namespace {

// A report is a few kilobytes; anything far larger is not one of ours.
constexpr qint64 kLargestReport = 1 << 20;

// Symbolic links are left out, so no link in the folder is followed and read. Report names begin
// with the time in milliseconds, so sorting by name puts the oldest first.
QStringList filesIn(const QDir& folder, const QString& pattern) {
    return folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
}

// mkpath also succeeds on an existing folder, so the owner-only permissions are set again on each
// start, not just at creation.
bool makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

// Version "2.1" with build number "57" gives "2.1 (57)"; without a build number the version stands
// alone.
CrashReporter::Build CrashReporter::thisBuild() {
    QString version = QCoreApplication::applicationVersion();
    const QString build = QStringLiteral(MORVEL_BUILD_NUMBER);
    if (!build.isEmpty()) version += QStringLiteral(" (") + build + QStringLiteral(")");
    const QString commit = QStringLiteral(MORVEL_VERSION_HASH);
    return {version, commit.isEmpty() ? QStringLiteral("-") : commit};
}

// userSettings is kept by reference and must outlive the reporter; the endpoint and token are
// copied.
CrashReporter::CrashReporter(const OnlineSettings& settings, UserSettings& userSettings, Build build, QObject* parent)
    : QObject(parent),
      endpoint_(settings.crashReports),
      token_(settings.serviceToken),
      userSettings_(userSettings),
      build_(std::move(build)) {}

CrashReporter::~CrashReporter() {
    // The thread uses this to queue its result, and destroying a std::thread that is still
    // joinable ends the program.
    if (reader_.joinable()) reader_.join();
    // network_ is destroyed after this body and takes its replies with it; a finished signal sent
    // then would run the handler on a half-destroyed reporter.
    for (QNetworkReply* reply : network_.findChildren<QNetworkReply*>()) reply->disconnect(this);
}

QString CrashReporter::reportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/crashreports");
}

void CrashReporter::start(const QString& userId) {
    if (started_) return;
    // Set before the checks below, so a start that gave up is not tried again in this run.
    started_ = true;
    const QDir folder(reportFolder());
    // Checked before the endpoint, so old reports are dropped even when there is nowhere to send
    // them.
    if (userSettings_.boolean(QString::fromLatin1(settingskeys::dontSendAnonymousCrash), false)) {
        // Never to be sent under this choice: kept, they would only pile up.
        for (const QString& name : filesIn(folder, QStringLiteral("*.crash")) + filesIn(folder, QStringLiteral("*.part")))
            QFile::remove(folder.filePath(name));
        return;
    }
    if (endpoint_.isEmpty()) return;
    if (!makePrivateFolder(folder.path())) {
        printServiceLine(QStringLiteral("Crash reports are off: their folder cannot be made"));
        return;
    }
    // Time and process id together keep two runs from choosing the same name, which matters
    // because the handler never overwrites a file.
    const QString name = QStringLiteral("%1-%2.crash").arg(QDateTime::currentMSecsSinceEpoch()).arg(::getpid());
    CrashHandlerSetup setup;
    // Paths are handed over as file system bytes, ready for system calls, since the handler cannot
    // convert text while crashing.
    setup.reportPath = QFile::encodeName(folder.filePath(name)).toStdString();
    setup.version = build_.version.toStdString();
    setup.commit = build_.commit.toStdString();
    setup.userId = userId.toStdString();
    setup.home = QFile::encodeName(QDir::homePath()).toStdString();
    recording_ = installCrashHandler(setup);
    // After the window is up: reading and naming old reports must not hold it back.
    QTimer::singleShot(0, this, &CrashReporter::sendPendingReports);
}

// Runs on the reader thread, so it is static and works only on its arguments, never on the
// reporter's members.
std::vector<CrashReporter::PendingReport> CrashReporter::readPendingReports(const QString& folderPath,
                                                                           const QString& home) {
    const QDir folder(folderPath);
    // Left by a crash inside the handler itself: never whole.
    for (const QString& name : filesIn(folder, QStringLiteral("*.part"))) QFile::remove(folder.filePath(name));
    std::vector<PendingReport> pending;
    for (const QString& name : filesIn(folder, QStringLiteral("*.crash"))) {
        const QString path = folder.filePath(name);
        QFile file(path);
        std::optional<CrashReport> report;
        // The size is tested before opening, so an oversized file is never loaded. It leaves
        // report empty, as a failed open or parse does, and the file is then removed.
        if (file.size() <= kLargestReport && file.open(QIODevice::ReadOnly)) report = CrashReport::parse(file.readAll());
        file.close();
        if (!report) {
            QFile::remove(path);
            continue;
        }
        // Symbolising comes first because the names it adds must pass through scrub as well.
        symbolise(*report, home);
        report->scrub(home);
        pending.push_back({path, QJsonDocument(report->toJson()).toJson(QJsonDocument::Compact)});
    }
    return pending;
}

void CrashReporter::sendPendingReports() {
    if (endpoint_.isEmpty()) {
        // Emitted during the call itself, so a listener must be connected beforehand.
        emit pendingReportsSent();
        return;
    }
    // Assigning to a std::thread that is still joinable would end the program, so an earlier
    // reader is waited for.
    if (reader_.joinable()) reader_.join();
    // Naming the frames runs addr2line on every module: never on the main thread.
    reader_ = std::thread([this, folder = reportFolder(), home = QDir::homePath()] {
        std::vector<PendingReport> pending = readPendingReports(folder, home);
        // network_ belongs to the reporter's thread, so the posting is queued there instead of
        // being done from the reader.
        QMetaObject::invokeMethod(
            this, [this, pending = std::move(pending)] { post(pending); }, Qt::QueuedConnection);
    });
}

void CrashReporter::post(std::vector<PendingReport> const& pending) {
    for (PendingReport const& report : pending) {
        QNetworkRequest request(endpoint_);
        request.setTransferTimeout(60000);
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
        if (!token_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
        QNetworkReply* reply = network_.post(request, report.body);
        ++inFlight_;
        // The path is copied into the handler because pending is gone by the time the reply
        // finishes.
        connect(reply, &QNetworkReply::finished, this, [this, reply, path = report.path] {
            reply->deleteLater();
            // Without an HTTP answer the attribute is empty and reads as 0, which selects the
            // network error's text below.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 200 && status <= 299) {
                QFile::remove(path);
            } else {
                // Kept for the next start.
                printServiceLine(QStringLiteral("Impossible to send a crash report: ") +
                                 (status ? QStringLiteral("status %1").arg(status) : reply->errorString()));
            }
            finishOne();
        });
    }
    // With nothing to post no reply will ever call finishOne, so the end is announced here.
    if (inFlight_ == 0) emit pendingReportsSent();
}

void CrashReporter::finishOne() {
    // With three uploads the count goes 2, 1, 0 and only the last emits, whether each succeeded or
    // failed.
    if (--inFlight_ == 0) emit pendingReportsSent();
}
