// Crash reports end to end: a child program that crashes on purpose leaves a whole,
// private, home-free report; the next start sends it to a local server and deletes
// it; the opt-out and a missing endpoint record and send nothing.
#include "app/services/crashhandler.h"
#include "app/services/crashreport.h"
#include "app/services/crashreporter.h"
#include "app/services/usersettings.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using zp::test::LocalHttpServer;
using zp::test::TempFolder;

// A fresh cache folder for one test, and the environment of its child programs.
struct CrashFixture {
    CrashFixture() {
        qputenv("XDG_CACHE_HOME", QByteArray(cache.path.c_str()));
        UserSettings::standard().remove(QString::fromLatin1(settingskeys::dontSendAnonymousCrash));
        UserSettings::standard().sync();
    }
    ~CrashFixture() {
        UserSettings::standard().remove(QString::fromLatin1(settingskeys::dontSendAnonymousCrash));
        UserSettings::standard().sync();
    }

    QDir folder() const { return QDir(CrashReporter::reportFolder()); }
    QStringList reports() const { return folder().entryList({QStringLiteral("*.crash")}, QDir::Files); }

    // The child's home is the folder above its own: every path of the program is under it.
    static QString childHome() { return QFileInfo(QStringLiteral(CRASH_CHILD)).absoluteDir().absolutePath() + "/.."; }

    struct Run {
        QProcess::ExitStatus status;
        QByteArray output;
    };
    Run runChild(const QString& mode, const QString& endpoint, const QString& user = QStringLiteral("ANON_CHILD")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), QDir(childHome()).canonicalPath());
        if (endpoint.isEmpty()) environment.remove(QStringLiteral("MORVEL_CRASH_REPORT_URL"));
        else environment.insert(QStringLiteral("MORVEL_CRASH_REPORT_URL"), endpoint);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(CRASH_CHILD), {mode, user});
        // The event loop turns meanwhile: a local server in this process must answer.
        EXPECT_TRUE(zp::test::waitFor([&] { return child.state() == QProcess::NotRunning; }, 60000)) << mode.toStdString();
        return {child.exitStatus(), child.readAllStandardOutput()};
    }

    TempFolder cache;
};

TEST(CrashReporter, EachKindOfCrashLeavesOneWholePrivateReportWithoutTheHome) {
    struct Case {
        const char* mode;
        int signal;
        const char* signalName;
        const char* exception;
    };
    const Case cases[] = {
        {"segfault", SIGSEGV, "SIGSEGV", ""},
        {"abort", SIGABRT, "SIGABRT", ""},
        {"throw", SIGABRT, "SIGABRT", "std::runtime_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CrashFixture fixture;
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto run = fixture.runChild(QString::fromLatin1(c.mode), QStringLiteral("https://crash.example.test/r"),
                                          QStringLiteral("ANON_0123456789ABCDEF0123456789ABCDEF"));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        EXPECT_EQ(run.status, QProcess::CrashExit) << "the default action still ends the program";
        EXPECT_TRUE(run.output.startsWith("recording 1")) << run.output.constData();

        const QStringList reports = fixture.reports();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(fixture.folder().entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
        const QString path = fixture.folder().filePath(reports.first());
        using std::filesystem::perms;
        EXPECT_EQ(std::filesystem::status(path.toStdString()).permissions(), perms::owner_read | perms::owner_write);
        EXPECT_EQ(std::filesystem::status(fixture.folder().path().toStdString()).permissions(), perms::owner_all);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_FALSE(text.contains(QDir(CrashFixture::childHome()).canonicalPath().toUtf8())) << text.constData();
        EXPECT_FALSE(text.contains("secret-project-name"));
        const auto report = CrashReport::parse(text);
        ASSERT_TRUE(report) << text.constData();
        EXPECT_TRUE(report->version.startsWith(QLatin1String("0.1"))) << report->version.toStdString();
        EXPECT_EQ(report->commit, CrashReporter::thisBuild().commit);
        EXPECT_EQ(report->user, "ANON_0123456789ABCDEF0123456789ABCDEF");
        EXPECT_EQ(report->signal, c.signal);
        EXPECT_EQ(report->signalName, c.signalName);
        EXPECT_EQ(report->exceptionType, c.exception);
        EXPECT_TRUE(report->thread.contains(QLatin1String(" main "))) << report->thread.toStdString();
        EXPECT_GE(report->time, before);
        EXPECT_LE(report->time, after);
        ASSERT_GE(report->frames.size(), 3);
        bool inChild = false;
        for (const CrashFrame& frame : report->frames) {
            if (!frame.module.endsWith(QLatin1String("/crash_report_child"))) continue;
            inChild = true;
            EXPECT_TRUE(frame.module.startsWith(QLatin1String("~/"))) << frame.module.toStdString();
            EXPECT_LT(frame.offset, frame.address) << "an offset inside the program, not its address";
        }
        EXPECT_TRUE(inChild) << text.constData();
    }
}

TEST(CrashReporter, AFaultTheKernelsArmedHandlerTurnsIntoAnErrorIsNoCrash) {
    CrashFixture fixture;
    const auto run = fixture.runChild(QStringLiteral("guarded"), QStringLiteral("https://crash.example.test/r"));
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_TRUE(run.output.startsWith("recording 1")) << run.output.constData();
    EXPECT_TRUE(run.output.contains("recovered")) << run.output.constData();
    EXPECT_TRUE(fixture.reports().isEmpty());
}

TEST(CrashReporter, TheOptOutAndAMissingEndpointRecordNothing) {
    struct Case {
        const char* name;
        bool optedOut;
        const char* endpoint;
        bool earlierReportKept;
    };
    const Case cases[] = {
        {"opted out", true, "https://crash.example.test/r", false},
        {"no endpoint", false, "", true},
        {"an endpoint in the clear", false, "http://crash.example.test/r", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashFixture fixture;
        UserSettings::standard().setValue(QString::fromLatin1(settingskeys::dontSendAnonymousCrash), c.optedOut);
        UserSettings::standard().sync();
        ASSERT_TRUE(QDir().mkpath(fixture.folder().path()));
        const QString earlier = fixture.folder().filePath(QStringLiteral("1-1.crash"));
        QFile(earlier).open(QIODevice::WriteOnly);

        const auto run = fixture.runChild(QStringLiteral("segfault"), QString::fromLatin1(c.endpoint));
        EXPECT_EQ(run.status, QProcess::CrashExit);
        EXPECT_TRUE(run.output.startsWith("recording 0")) << run.output.constData();
        EXPECT_EQ(fixture.reports(), c.earlierReportKept ? QStringList{QStringLiteral("1-1.crash")} : QStringList{});
    }
}

TEST(CrashReporter, TheNextStartSendsEachReportNamedAndWithoutTheHomeThenDeletesIt) {
    CrashFixture fixture;
    fixture.runChild(QStringLiteral("segfault"), QStringLiteral("https://crash.example.test/r"),
                     QStringLiteral("ANON_SENDER"));
    ASSERT_EQ(fixture.reports().size(), 1);

    LocalHttpServer server;
    server.reply({201, "{}"});
    qputenv("MORVEL_SERVICE_TOKEN", "c2VjcmV0LXRva2VuLW9mLXRoaXJ0eTI=");
    const auto run = fixture.runChild(QStringLiteral("send"), server.url(QStringLiteral("/crashes")).toString());
    qunsetenv("MORVEL_SERVICE_TOKEN");
    EXPECT_EQ(run.status, QProcess::NormalExit);
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/crashes");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer c2VjcmV0LXRva2VuLW9mLXRoaXJ0eTI=");
    EXPECT_FALSE(request.body.contains(QDir(CrashFixture::childHome()).canonicalPath().toUtf8()));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body["user"].toString(), "ANON_SENDER");
    EXPECT_EQ(body["signal"].toString(), "SIGSEGV");
    EXPECT_EQ(body["signalNumber"].toInt(), SIGSEGV);
    EXPECT_TRUE(QDateTime::fromString(body["time"].toString(), Qt::ISODate).isValid());
    const QJsonArray frames = body["frames"].toArray();
    ASSERT_FALSE(frames.isEmpty());
    QStringList symbols;
    for (const auto& frame : frames) {
        EXPECT_TRUE(frame.toObject()["offset"].toString().startsWith("0x"));
        symbols << frame.toObject()["symbol"].toString();
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("addr2line")).isEmpty()) {
        EXPECT_TRUE(symbols.join(' ').contains(QLatin1String("crashBySegfault"))) << symbols.join(' ').toStdString();
    }
    EXPECT_TRUE(fixture.reports().isEmpty()) << "a report the server took is deleted";
}

// A whole report as the handler writes it, for the tests that need one in place.
QByteArray wholeReport(const QByteArray& user) {
    return "Morvel crash report\nversion: 0.1\ncommit: abc\nuser: " + user +
           "\ntime: 1766120000\nsignal: 11 SIGSEGV\nthread: 42 main morvel\n"
           "frame: 0x7f0000001234 0x1234 /usr/lib/libexample.so\nframe: 0x99 0x99 ?\nend\n";
}

TEST(CrashReporter, AReportTheServerRefusesIsKeptAndOneThatIsNoReportIsDropped) {
    CrashFixture fixture;
    ASSERT_TRUE(QDir().mkpath(fixture.folder().path()));
    QFile(fixture.folder().filePath("1-1.crash")).open(QIODevice::WriteOnly);
    QFile whole(fixture.folder().filePath("2-2.crash"));
    ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
    whole.write(wholeReport("ANON_KEPT"));
    whole.close();
    QFile(fixture.folder().filePath("3-3.crash.part")).open(QIODevice::WriteOnly);

    LocalHttpServer server;
    server.reply({500, "{}"});
    server.reply({200, "{}"});
    OnlineSettings settings;
    settings.crashReports = server.url(QStringLiteral("/r"));
    CrashReporter reporter(settings, UserSettings::standard(), {"0.1", "abc"});
    QSignalSpy sent(&reporter, &CrashReporter::pendingReportsSent);
    reporter.sendPendingReports();
    ASSERT_TRUE(sent.size() == 1 || sent.wait(10000));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(fixture.reports(), QStringList{"2-2.crash"}) << "refused: kept for the next start";
    EXPECT_TRUE(fixture.folder().entryList({"*.part"}, QDir::Files).isEmpty());

    reporter.sendPendingReports();
    ASSERT_TRUE(sent.wait(10000));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(fixture.reports().isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(server.requests().last().body).object();
    const QJsonArray frames = body["frames"].toArray();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].toObject()["module"].toString(), "/usr/lib/libexample.so");
    EXPECT_EQ(frames[0].toObject()["offset"].toString(), "0x1234");
    EXPECT_EQ(frames[1].toObject()["module"].toString(), "?");
    EXPECT_EQ(body["time"].toString(), "2025-12-19T04:53:20Z");
}

TEST(CrashReporter, OptedOutOrWithoutEndpointItInstallsAndSendsNothingInThisProcess) {
    for (const bool optedOut : {true, false}) {
        CrashFixture fixture;
        UserSettings::standard().setValue(QString::fromLatin1(settingskeys::dontSendAnonymousCrash), optedOut);
        ASSERT_TRUE(QDir().mkpath(fixture.folder().path()));
        QFile pending(fixture.folder().filePath("2-2.crash"));
        ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
        pending.write(wholeReport("ANON_PENDING"));
        pending.close();

        LocalHttpServer server;
        OnlineSettings settings;
        if (optedOut) settings.crashReports = server.url(QStringLiteral("/r"));
        CrashReporter reporter(settings, UserSettings::standard(), {"0.1", "abc"});
        reporter.start(QStringLiteral("ANON_PENDING"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(reporter.recording());
        EXPECT_FALSE(crashHandlerInstalled());
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(fixture.reports().size(), optedOut ? 0 : 1) << "opted out: " << optedOut;
    }
}

TEST(CrashReport, ReadsOnlyWholeReportsAndKeepsTheHomeOutOfEveryField) {
    const QByteArray whole = wholeReport("ANON_X");
    struct Case {
        const char* name;
        QByteArray text;
        bool read;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"cut short", whole.left(whole.indexOf("end")), false},
        {"another heading", "Some report\n" + whole.mid(whole.indexOf('\n') + 1), false},
        {"no signal", QByteArray(whole).replace("signal: 11 SIGSEGV\n", ""), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CrashReport::parse(c.text).has_value(), c.read) << c.name;

    auto report = *CrashReport::parse(whole);
    EXPECT_EQ(report.frames.size(), 2);
    report.frames[0].module = "/home/ann/build/morvel";
    report.frames[0].symbol = "f() at /home/ann/src/f.cpp:3";
    report.frames[1].module = "/home/anna/build/morvel";
    report.thread = "/home/ann";
    report.scrub("/home/ann");
    EXPECT_EQ(report.frames[0].module, "~/build/morvel");
    EXPECT_EQ(report.frames[0].symbol, "f() at ~/src/f.cpp:3");
    EXPECT_EQ(report.frames[1].module, "/home/anna/build/morvel") << "another folder that only starts alike";
    EXPECT_EQ(report.thread, "~");
}

}  // namespace
