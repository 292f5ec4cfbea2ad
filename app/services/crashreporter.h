// The crash-reporting client, started when the main window appears. When the user
// has not set "dontSendAnonymousCrash" and the build or the environment gives an
// endpoint (MORVEL_CRASH_REPORT_URL), it installs the handler that writes a report
// of a crash into the cache folder, then symbolises and posts the reports an
// earlier run left there, deleting each one the server took. Without an endpoint
// nothing is recorded; with the switch set nothing is installed or sent, and
// reports left from before are dropped. Main thread only.
#pragma once

#include "app/services/onlinesettings.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <thread>
#include <vector>

class UserSettings;

class CrashReporter : public QObject {
    Q_OBJECT
public:
    struct Build {
        QString version;
        QString commit;
    };
    // This program's version (with its build number) and revision.
    static Build thisBuild();

    // Only settings.crashReports and settings.serviceToken are read.
    CrashReporter(const OnlineSettings& settings, UserSettings& userSettings, Build build, QObject* parent = nullptr);
    ~CrashReporter() override;

    // The first call of a run does the work; later ones change nothing.
    void start(const QString& userId);
    // True once this run's crashes are being recorded.
    bool recording() const { return recording_; }

    // The cache folder's subfolder that holds the reports, one ".crash" file each.
    static QString reportFolder();
    // Posts every whole report of the folder; when all have ended, pendingReportsSent.
    void sendPendingReports();

signals:
    void pendingReportsSent();

private:
    struct PendingReport {
        QString path;
        QByteArray body;
    };
    // The folder's whole reports, named and without the home; what is no report is removed.
    static std::vector<PendingReport> readPendingReports(const QString& folderPath, const QString& home);
    void post(std::vector<PendingReport> const& pending);
    void finishOne();

    QUrl endpoint_;
    QString token_;
    UserSettings& userSettings_;
    Build build_;
    bool started_ = false;
    bool recording_ = false;
    int inFlight_ = 0;
    QNetworkAccessManager network_;
    // Reads and names the pending reports; joined before the reporter goes.
    std::thread reader_;
};
