// The save flow over a save panel the test answers: the panel proposes the
// project's name and one file type; saving copies the bytes (over an existing
// file too); a failed copy shows "Export Error"; however it ends the temporary
// file goes and the published value is cleared.
#include "app/projects/exportsaveflow.h"
#include "bridge/control/zephancontrol.h"
#include "engine/parasolid/frustrum.h"
#include "tests/support/debuglog.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/recordingenginecalls.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// Runs the export save flow against a real ZephanControl, with a stored callback standing in for
// the system panel. Setting an exportable project on the control makes the view ask for a panel;
// the callback records the request and keeps the answer for the test to call. Calling that answer
// with a path starts the copy, and calling it with nothing cancels. The control then carries the
// outcome: the export is cleared, the busy flag drops and an error message may be set. Tests wait
// for the cleared export before they look at the files.
class SaveFlowTest : public ::testing::Test {
protected:
    // The callback only stores the request and the answer, so a test decides when and how the
    // panel ends and can look at the state in between.
    SaveFlowTest() {
        flow.setSavePanel([this](QWidget*, SavePanelRequest const& request, PanelAnswer answer) {
            requests.push_back(request);
            pending = std::move(answer);
        });
    }
    // Opening for writing truncates, so a test that calls this again with the same name starts
    // from a fresh file.
    QString temporary(QByteArray const& bytes, QString const& name = "E1.stl") {
        const QString path = folder.filePath(name);
        write(path, bytes);
        return path;
    }
    // The assertion returns from this function alone: after a failed open the test is marked
    // failed, but the caller carries on.
    static void write(QString const& path, QByteArray const& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker text keeps a file that cannot be opened apart from one that is empty.
    static QByteArray read(QString const& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Publishes the export, answers the panel, waits for the copy and returns what was printed.
    std::string run(ExportableProject const& exported, std::optional<QString> destination) {
        // The panel has to be asked for during this call, since the next line looks for its answer
        // without running the event loop.
        control.setExportableProject(exported);
        EXPECT_TRUE(pending) << "no panel";
        // Capture begins after the panel has opened, so the returned text holds only what the
        // answer and the copy print.
        zp::test::CapturedDiagnostics diagnostics("app");
        // The stored answer is emptied before it is called, so the next run cannot mistake it for
        // the answer of a new panel.
        if (pending) std::exchange(pending, nullptr)(destination);
        // The cleared export is the signal that the flow has ended. The busy flag is checked right
        // after it, so it must have dropped by then.
        EXPECT_TRUE(zp::test::waitFor([this] { return !control.exportableProject(); }));
        EXPECT_FALSE(control.longOperationRunning());
        return diagnostics.text();
    }

    QTemporaryDir folder;
    zp::test::RecordingEngineCalls engine;
    // Declaration order matters here: the control is built on the engine, and the view on the
    // control and the window, so each must exist before its user and outlive it.
    ZephanControl control{engine};
    QWidget window;
    ExportProjectView flow{control, window};
    std::vector<SavePanelRequest> requests;
    PanelAnswer pending;
};

TEST_F(SaveFlowTest, ThePanelProposesTheNameAndOneTypeOfTheFormat) {
    struct Row {
        ExportableProject::Kind kind;
        const char* extension;
    };
    const Row rows[] = {{ExportableProject::Kind::morvel, "mvl"}, {ExportableProject::Kind::stl, "stl"},
                        {ExportableProject::Kind::step, "step"}, {ExportableProject::Kind::parasolidBinary, "x_b"}};
    for (auto const& row : rows) {
        // Cancelling is enough, because this test looks only at what the panel was asked to show.
        run({row.kind, "Bracket", temporary("b")}, std::nullopt);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().defaultFileName, "Bracket");
        EXPECT_EQ(requests.back().extension, row.extension);
        // One "*." in the filter means one file pattern, so the user cannot pick a second type.
        EXPECT_EQ(requests.back().nameFilter.count("*."), 1) << requests.back().nameFilter.toStdString();
    }
    EXPECT_EQ(requests.size(), 4u) << "each export opens its own panel";
}

TEST_F(SaveFlowTest, SavingCopiesTheBytesOverAnyFileThereAndRemovesTheTemporaryFile) {
    const QString source = temporary("solid bracket\n");
    const QString destination = folder.filePath("Bracket.stl");
    // These 52 bytes are longer than the 14 of the export, so a copy that failed to truncate would
    // leave the old tail behind and fail the comparison.
    write(destination, "an older, longer file that must be replaced entirely");
    const std::string printed = run({ExportableProject::Kind::stl, "Bracket", source}, destination);
    EXPECT_EQ(read(destination), "solid bracket\n");
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_FALSE(control.exportableProject());
    EXPECT_FALSE(control.filesErrorMessage());
    EXPECT_EQ(printed, "File exported successfully.\n");
}

// A transmit file was written under a private name: the copy's header names the file
// saved (a name that would end a header item made safe), and nothing else changes; other
// kinds are copied byte for byte.
TEST_F(SaveFlowTest, ASavedTransmitFileNamesItselfInItsHeader) {
    // The second KEY= stands after the header's closing line. It must survive unchanged, which
    // shows that the rewriting stops at the header.
    const std::string body = "\n**PART3;\n" + zp::frustrumClosingLine() + "KEY=not the header;\n";
    const QByteArray bytes = QByteArray::fromStdString(
        zp::frustrumPreamble() + "**PART1;\nUSER=unknown;\nKEY=/home/me/.cache/tmp/.morvel-export-x1;\n"
                                 "FILE=/home/me/.cache/tmp/.morvel-export-x1;\nDATE=unknown;\n**PART2;\n"
                                 "KERNEL=morvel;" + body);
    auto expected = [&](std::string const& name) {
        return QByteArray::fromStdString(zp::frustrumPreamble() + "**PART1;\nUSER=unknown;\nKEY=" + name +
                                         ";\nFILE=" + name + ";\nDATE=unknown;\n**PART2;\nKERNEL=morvel;" + body);
    };
    const QString saved = folder.filePath("Bracket v2.x_t");
    run({ExportableProject::Kind::parasolidText, "Bracket", temporary(bytes, "E1.x_t")}, saved);
    EXPECT_EQ(read(saved), expected("Bracket v2.x_t"));
    // A semicolon ends a header item, so the header must say "a_b.x_b" while the file on disk
    // keeps the name "a;b.x_b".
    const QString odd = folder.filePath("a;b.x_b");
    run({ExportableProject::Kind::parasolidBinary, "Bracket", temporary(bytes, "E2.x_b")}, odd);
    EXPECT_EQ(read(odd), expected("a_b.x_b"));
    const QString stl = folder.filePath("Bracket.stl");
    // The same bytes exported as STL stay untouched: the kind of the export decides on the
    // rewriting, not the content.
    run({ExportableProject::Kind::stl, "Bracket", temporary(bytes, "E3.stl")}, stl);
    EXPECT_EQ(read(stl), bytes);
}

// A stall probe: the copy reads a pipe that is fed only once the panel's answer has
// returned, so a copy on the main thread would wait out the feeder's deadline first.
TEST_F(SaveFlowTest, TheCopyLeavesTheWindowFreeAndKeepsItBusyUntilDone) {
    const QString source = folder.filePath("E1.stl");
    // Opening a pipe for reading blocks until a writer opens it, which holds the copy at its start
    // for as long as the feeder waits.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    std::atomic<bool> answered{false}, fedLate{false};
    std::thread feeder([&] {
        QElapsedTimer clock;
        // none
        clock.start();
        while (!answered && clock.elapsed() < 3000) QThread::msleep(1);
        // The 3000 ms deadline turns a copy on the main thread into a failed check instead of a
        // hang: the feeder gives up waiting, notes it here and feeds the pipe anyway.
        fedLate = !answered;
        QFile pipe(source);
        if (pipe.open(QIODevice::WriteOnly)) pipe.write("solid piped\n");
    });
    // The steps of run() are spelled out here because the busy flag must be checked between the
    // answer and the end of the copy.
    control.setExportableProject(ExportableProject{ExportableProject::Kind::stl, "Bracket", source});
    ASSERT_TRUE(pending);
    zp::test::CapturedDiagnostics diagnostics("app");
    std::exchange(pending, nullptr)(folder.filePath("Bracket.stl"));
    answered = true;
    EXPECT_TRUE(control.longOperationRunning()) << "the window is busy while the copy runs";
    EXPECT_TRUE(zp::test::waitFor([this] { return !control.exportableProject(); }));
    // The join comes before fedLate is read and before the locals that the thread refers to go out
    // of scope.
    feeder.join();
    EXPECT_EQ(diagnostics.text(), "File exported successfully.\n");
    EXPECT_FALSE(fedLate) << "the copy held the main thread";
    EXPECT_FALSE(control.longOperationRunning());
    EXPECT_EQ(read(folder.filePath("Bracket.stl")), "solid piped\n");
}

TEST_F(SaveFlowTest, CancellingWritesNothingSaysNothingAndRemovesTheTemporaryFile) {
    const QString source = temporary("solid bracket\n");
    const std::string printed = run({ExportableProject::Kind::stl, "Bracket", source}, std::nullopt);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_FALSE(control.exportableProject());
    EXPECT_FALSE(control.filesErrorMessage());
    EXPECT_EQ(printed, "");
    // The empty listing covers both the temporary file and a destination begun too early.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{});
}

TEST_F(SaveFlowTest, AFailedCopyIsReportedNeverAsSuccess) {
    struct Row {
        const char* name;
        bool sourceThere;
        QString destination;
    };
    const Row rows[] = {
        {"the destination folder does not exist", true, folder.filePath("missing/Bracket.stl")},
        {"the destination is a folder", true, folder.path()},
        {"the temporary file has vanished", false, folder.filePath("Bracket.stl")},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The message of the row before is cleared, or it could satisfy the checks of a row that
        // reported nothing.
        control.setFilesErrorMessage(std::nullopt);
        QString source = temporary("solid bracket\n");
        if (!row.sourceThere) QFile::remove(source);
        const std::string printed = run({ExportableProject::Kind::stl, "Bracket", source}, row.destination);
        ASSERT_TRUE(control.filesErrorMessage());
        EXPECT_EQ(control.filesErrorMessage()->title, "Export Error");
        EXPECT_FALSE(control.filesErrorMessage()->description.isEmpty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the reason after it differs by row.
        EXPECT_EQ(printed.rfind("Error exporting file: ", 0), 0u) << printed;
        EXPECT_EQ(printed.find("successfully"), std::string::npos);
        EXPECT_FALSE(QFile::exists(source));
        EXPECT_FALSE(control.exportableProject());
        EXPECT_FALSE(QFile::exists(folder.filePath("Bracket.stl")));
    }
}

// A disk that fills during the copy, of a large file or of a small one: the alert gives
// the system's reason, and the file that was there stays as it was.
TEST_F(SaveFlowTest, ACopyCutShortByTheDiskSaysWhy) {
    // Each pair is the size of the export and the limit on a file: 2 MiB against 64 KiB, then 10
    // KiB against 4 KiB, so both copies must fail part way.
    const std::pair<int, rlim_t> sizes[] = {{1 << 21, 64 * 1024}, {10 * 1024, 4 * 1024}};
    for (auto const& [bytes, room] : sizes) {
        SCOPED_TRACE(bytes);
        control.setFilesErrorMessage(std::nullopt);
        // The source and the older file are written before the limit applies, since the limit
        // would cut the larger source short as well.
        const QString source = temporary(QByteArray(bytes, 'x'));
        const QString destination = folder.filePath("Bracket.stl");
        write(destination, "the older file");
        {
            // The limit lasts for this block only, so the checks below run without it.
            zp::test::FileSizeLimit full(room);
            run({ExportableProject::Kind::stl, "Bracket", source}, destination);
        }
        ASSERT_TRUE(control.filesErrorMessage());
        const QString description = control.filesErrorMessage()->description;
        // EFBIG is the system's error for a write past the file size limit, which plays the part
        // of the full disk.
        EXPECT_TRUE(description.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << description.toStdString();
        EXPECT_FALSE(description.contains(QStringLiteral("canceled"))) << description.toStdString();
        EXPECT_EQ(read(destination), "the older file");
        // The older file must be alone in the folder: neither the temporary file nor a
        // half-written copy may remain beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Bracket.stl"});
    }
}

}  // namespace
