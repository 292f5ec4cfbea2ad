// The controller's export run and its steps over the recording engine: the
// overlay first and the engine on the worker thread while the main queue turns, a
// fresh UUID-named private temporary file per export, the written file published
// under the project's name, and a failed write deleted and reported.
#include "tests/bridge/control/controlfixture.h"
#include "tests/support/waitfor.h"

#include "engine/base/dispatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>

namespace {

using Kind = ExportableProject::Kind;

// A test that calls runExport must call finishExport before it reads results or returns: the step
// runs on a worker, and the steps capture the test's locals by reference, so those locals have to
// outlive the run.
class ExportFlowsTest : public control::test::ControlFixture {
protected:
    // The two names show up in different places below: Bracket in the exported project and in the
    // alert text, ID7 in the engine call of the native export.
    ExportFlowsTest() { control->setCurrentProject(Project{"/p/ID7", "Bracket", "ID7", std::nullopt, {}}); }
    // Takes away a file that a test left behind, for instance after a failed ASSERT. The base
    // fixture's members are still alive here, so control can be used. A test that has already
    // removed its file is no problem, since removeFile may run twice.
    ~ExportFlowsTest() override {
        if (auto const& exported = control->exportableProject()) exported->removeFile();
    }
    // The export is over when the overlay is gone.
    void finishExport() { EXPECT_TRUE(zp::test::waitFor([this] { return !control->longOperationModal(); })); }
};

// Rights as the file system holds them (owner, group, others), read for the user who runs.
constexpr int kOwnerOnly = 0x0600;
// Qt's permission flags hold one hex digit each for owner, user, group and others. 0x0700 is read,
// write and execute for the running user with nothing for group and others; 0x0600 is the same
// without execute.
constexpr int kOwnerFolder = 0x0700;

TEST_F(ExportFlowsTest, TheOverlayComesFirstAndTheEngineWritesInALaterTurn) {
    std::optional<QString> stepPath;
    // The step waits until the look below is done, so a fast worker cannot race it; the
    // wait is bounded, so a step run inside runExport still fails the look.
    std::promise<void> stepMayRun;
    // The main thread opens this gate with set_value once it has looked at the state that
    // runExport leaves behind.
    std::shared_future<void> gate = stepMayRun.get_future().share();
    control->runExport("Exporting Stl file...", "stl", [&](QString const& path) {
        gate.wait_for(std::chrono::seconds(20));
        // Stored after the gate, so the main thread's check that stepPath is still empty comes
        // before this write.
        stepPath = path;
        EXPECT_EQ(control->longOperationModal(), (LongOperationModal{"Exporting Stl file...", std::nullopt}));
        return control->exportStl(path, zp::ExportOptions::STL{});
    });
    // Read straight after runExport, with no turn of the main queue between, so the overlay must
    // have been set inside the call itself.
    EXPECT_EQ(control->longOperationModal(), (LongOperationModal{"Exporting Stl file...", std::nullopt}));
    EXPECT_FALSE(stepPath) << "the step ran inside runExport";
    stepMayRun.set_value();
    finishExport();
    // An ASSERT, because every check below dereferences the path.
    ASSERT_TRUE(stepPath);
    // Private to the user: a folder of its own in the user's cache, the file 0600.
    const QFileInfo folder(QFileInfo(*stepPath).absolutePath());
    // The file sits two levels below the cache: for <cache>/tmp/<folder>/<uuid>.stl, folder is
    // <cache>/tmp/<folder>, and its absolutePath() is <cache>/tmp.
    EXPECT_EQ(folder.absolutePath(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tmp");
    // The mask 0x0777 drops the owner digit and keeps user, group and others, so any right given
    // to group or others makes the comparison fail.
    EXPECT_EQ(int(folder.permissions() & 0x0777), kOwnerFolder);
    EXPECT_EQ(int(QFileInfo(*stepPath).permissions() & 0x0777), kOwnerOnly);
    const QString base = QFileInfo(*stepPath).completeBaseName();
    // fromString answers a null UUID for text it cannot parse, so a non-null result shows that the
    // name without its extension is a UUID.
    EXPECT_FALSE(QUuid::fromString(base).isNull()) << base.toStdString();
    EXPECT_TRUE(stepPath->endsWith(".stl"));
    EXPECT_FALSE(control->longOperationModal());
    ASSERT_TRUE(control->exportableProject());
    EXPECT_EQ(*control->exportableProject(), (ExportableProject{Kind::stl, "Bracket", *stepPath}));
    EXPECT_TRUE(QFile::exists(*stepPath)) << "the written file is left for the save panel";
    EXPECT_FALSE(control->filesErrorMessage());
    control->exportableProject()->removeFile();
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath())) << "the save panel's clean-up takes the folder too";
}

// A stall probe: while the engine writes, the main queue keeps turning (the window
// paints and the spinner turns), and nothing else may start a file operation.
TEST_F(ExportFlowsTest, TheMainQueueTurnsWhileTheEngineWrites) {
    // Both flags are atomic because two threads use them: the main thread sets probed while the
    // worker polls it, and the worker sets the other.
    std::atomic<bool> probed{false};
    std::atomic<bool> probedDuringTheWrite{false};
    control->runExport("Exporting Stl file...", "stl", [&](QString const& path) {
        // Queued from the worker, this block runs only when the main thread drains its queue,
        // which here happens while the step is still waiting.
        zp::dispatchOnMainQueue([&] { probed = true; });
        QElapsedTimer clock;
        // The wait is limited to five seconds. If the main queue stood still until the step ended,
        // the step would go on with probed false and the test would fail instead of hanging.
        clock.start();
        while (!probed && clock.elapsed() < 5000) QThread::msleep(1);
        // A snapshot taken inside the step. Checking probed at the end would not do, as the block
        // could also have run after the export was over.
        probedDuringTheWrite = probed.load();
        return control->exportStl(path, zp::ExportOptions::STL{});
    });
    EXPECT_TRUE(control->longOperationRunning()) << "menus and views are shut while the engine is busy";
    EXPECT_TRUE(control->isBusyWithFiles());
    // The result is not checked: this only turns the queue until the probe or some other block has
    // run. The expectation on probedDuringTheWrite decides the test.
    zp::test::waitFor([&] { return probed.load() || zp::drainMainQueue() > 0; });
    finishExport();
    EXPECT_TRUE(probedDuringTheWrite);
    EXPECT_FALSE(control->longOperationRunning());
    EXPECT_FALSE(control->isBusyWithFiles());
    ASSERT_TRUE(control->exportableProject());
}

TEST_F(ExportFlowsTest, TwoExportsInARowWriteTwoFiles) {
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        control->runExport("t", "x_b", [&](QString const& path) {
            paths << path;
            return control->exportParasolid(path, {true, true});
        });
        finishExport();
        // The first file is gone before the second export starts, so the paths must differ because
        // each run makes a new name, not because a name was already taken.
        control->exportableProject()->removeFile();
    }
    ASSERT_EQ(paths.size(), 2);
    EXPECT_NE(paths[0], paths[1]);
}

TEST_F(ExportFlowsTest, AFailedWriteIsDeletedAndReportedAfterTheOverlayCloses) {
    // The engine leaves a partial file and answers failure.
    engine.exportRefusal = zp::ExportRefusal{zp::ExportRefusal::Reason::NotWritten, ENOSPC};
    QString written;
    // Three states: empty means the signal did not come, true that the overlay was still up at the
    // last signal, false that it had closed.
    std::optional<bool> overlayWhenReported;
    QObject::connect(control.get(), &ZephanControl::filesErrorMessageChanged, control.get(),
                     [&] { overlayWhenReported = control->longOperationModal().has_value(); });
    control->runExport("Exporting Stl file...", "stl", [&](QString const& path) {
        written = path;
        return control->exportStl(path, zp::ExportOptions::STL{});
    });
    finishExport();
    // Without a path the checks below would pass for nothing, since an empty name does not exist
    // as a file either.
    ASSERT_FALSE(written.isEmpty());
    EXPECT_FALSE(QFile::exists(written)) << "the partial file stays behind";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(written).absolutePath())) << "its private folder too";
    EXPECT_FALSE(control->exportableProject());
    EXPECT_EQ(control->filesErrorMessage(),
              (ErrorMessage{"Export file error",
                            "Impossible to export file Bracket.stl: the file could not be "
                            "written, there is no space left on the disk."}));
    // An empty optional does not equal false, so this also fails if no error was ever reported.
    EXPECT_EQ(overlayWhenReported, false);
    EXPECT_FALSE(control->longOperationModal());
}

// The alert of a failed export ends with the engine's reason, naming the file as the
// save panel would have, in every format.
TEST_F(ExportFlowsTest, AFailedExportSaysWhyInTheAlert) {
    using Reason = zp::ExportRefusal::Reason;
    // The extension serves twice: runExport gets it for the file, and the expected alert uses it
    // in the file's name.
    struct Format {
        QString extension;
        ZephanControl::ExportStep step;
    };
    const Format formats[] = {
        {"step", [this](QString const& p) { return control->exportStep(p, {true}); }},
        {"x_t",
         [this](QString const& p) {
             return control->exportParasolid(p, {true, false});
         }},
        {"x_b",
         [this](QString const& p) {
             return control->exportParasolid(p, {true, true});
         }},
        {"stl", [this](QString const& p) { return control->exportStl(p, {}); }},
        {"3mf", [this](QString const& p) { return control->exportThreeMF(p, {}); }},
    };
    struct Cause {
        zp::ExportRefusal refusal;
        QString reason;
    };
    // The second value of a refusal is an errno, which selects the wording after "could not be
    // written"; the third is the kernel's own text, repeated in brackets.
    const Cause causes[] = {
        {{Reason::NothingVisible}, ": there is no visible body to write, and hidden ones are left out."},
        {{Reason::OnlyMeshes}, ": meshes are not written to this format, and there is no body to write."},
        {{Reason::NothingInProject}, ": the project holds nothing to write."},
        {{Reason::NotWritten, EROFS}, ": the file could not be written, the disk is read-only."},
        {{Reason::KernelRefused, 0, "mk_err_modelling_failure"},
         ": the modelling kernel could not write the model (mk_err_modelling_failure)."},
    };
    // Five causes by five formats make 25 exports on one controller. For NothingInProject and x_t
    // the alert must end in "Bracket.x_t: the project holds nothing to write."
    for (auto const& cause : causes) {
        for (auto const& format : formats) {
            SCOPED_TRACE((format.extension + cause.reason).toStdString());
            engine.exportRefusal = cause.refusal;
            control->runExport("Exporting", format.extension, format.step);
            finishExport();
            EXPECT_FALSE(control->exportableProject());
            EXPECT_EQ(control->filesErrorMessage(),
                      (ErrorMessage{"Export file error",
                                    "Impossible to export file Bracket." + format.extension + cause.reason}));
            // The alert is answered before the next round, so each export starts with the previous
            // failure dealt with.
            control->answerFilesErrorMessage();
        }
    }
}

// The steps are called directly, without runExport, so they run on the test's own thread and take
// the path given here.
TEST_F(ExportFlowsTest, EachStepCallsItsEngineExportAndAnswersItsKindOrNothing) {
    using Step = std::function<ExportOutcome(ZephanControl&, QString const&)>;
    struct Row {
        const char* name;
        Step step;
        // The start of the recorded call. Its trailing space matters, because the path is appended
        // directly: "exportFile stl " and then the path.
        std::string call;
        Kind kind;
    };
    // Both Parasolid rows expect the same engine call, so only the kind tells them apart. It
    // follows the second option: false gives text, true gives binary.
    const std::vector<Row> rows = {
        {"native", [](ZephanControl& c, QString const& p) { return c.exportNativeProject(p); }, "exportProject ID7 ",
         Kind::morvel},
        {"step", [](ZephanControl& c, QString const& p) { return c.exportStep(p, {true}); }, "exportFile step ",
         Kind::step},
        {"parasolid text", [](ZephanControl& c, QString const& p) { return c.exportParasolid(p, {true, false}); },
         "exportFile parasolid ", Kind::parasolidText},
        {"parasolid binary", [](ZephanControl& c, QString const& p) { return c.exportParasolid(p, {false, true}); },
         "exportFile parasolid ", Kind::parasolidBinary},
        {"stl", [](ZephanControl& c, QString const& p) { return c.exportStl(p, {}); }, "exportFile stl ", Kind::stl},
        {"3mf", [](ZephanControl& c, QString const& p) { return c.exportThreeMF(p, {}); }, "exportFile 3mf ",
         Kind::threemf},
    };
    const QString path = QDir::temp().filePath("exportflows-step-test.bin");
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool fails : {false, true}) {
            // Emptied on each pass, so the comparison below demands exactly one engine call, on
            // failure as well as on success.
            engine.clear();
            engine.exportRefusal =
                fails ? std::optional(zp::ExportRefusal{zp::ExportRefusal::Reason::NotWritten, EIO}) : std::nullopt;
            // The rows reach the engine by two routes, exportProject and exportFile, so both
            // failure switches are set for every row.
            engine.exportProjectFails = fails;
            const auto answer = row.step(*control, path);
            EXPECT_EQ(engine.calls, std::vector<std::string>{row.call + path.toStdString()});
            if (fails) {
                EXPECT_FALSE(answer);
                EXPECT_TRUE(answer.refusal);
            } else {
                EXPECT_EQ(answer.project, (ExportableProject{row.kind, "Bracket", path}));
            }
        }
    }
    QFile::remove(path);
}

TEST_F(ExportFlowsTest, StepsHandTheirOptionsToTheEngineUnchanged) {
    const QString path = QDir::temp().filePath("exportflows-options-test.stl");
    zp::ExportOptions::STL stl;
    stl.onlyVisibleEntities = false;
    stl.unit = zp::UnitLength::Foot;
    stl.binaryFormat = false;
    // The angular deviation comes first, then the chordal tolerance. The values differ, so a swap
    // would show, and 0.5 must arrive as 0.5 although the unit is Foot.
    stl.tol = {0.01, 0.5};
    control->exportStl(path, stl);
    EXPECT_FALSE(engine.lastStlOptions.onlyVisibleEntities);
    EXPECT_EQ(engine.lastStlOptions.unit, zp::UnitLength::Foot);
    EXPECT_FALSE(engine.lastStlOptions.binaryFormat);
    EXPECT_EQ(engine.lastStlOptions.tol.angular_deviation, 0.01);
    EXPECT_EQ(engine.lastStlOptions.tol.chordal_tolerance, 0.5);
    control->exportThreeMF(path, zp::ExportOptions::ThreeMF{false, {0.2, 0.3}});
    EXPECT_FALSE(engine.lastThreeMFOptions.onlyVisibleEntities);
    EXPECT_EQ(engine.lastThreeMFOptions.tol.angular_deviation, 0.2);
    control->exportStep(path, zp::ExportOptions::Step{false});
    EXPECT_FALSE(engine.lastStepOptions.onlyVisibleEntities);
    QFile::remove(path);
}

TEST(ExportableProjectTest, TheSavePanelOffersOneTypePerKindAndRemovingTwiceIsHarmless) {
    const std::vector<std::pair<Kind, const char*>> types = {
        {Kind::morvel, "mvl"}, {Kind::step, "step"}, {Kind::parasolidText, "x_t"},
        {Kind::parasolidBinary, "x_b"}, {Kind::stl, "stl"}, {Kind::threemf, "3mf"}};
    for (auto [kind, extension] : types) {
        // The path need not exist: type and filter are expected to follow from the kind alone, as
        // with stl, whose filter ends in "(*.stl)".
        const ExportableProject exported{kind, "n", "/nowhere"};
        EXPECT_EQ(exported.contentType(), extension);
        EXPECT_TRUE(exported.nameFilter().endsWith(QStringLiteral("(*.%1)").arg(extension)))
            << exported.nameFilter().toStdString();
    }
    const QString path = QDir::temp().filePath("exportable-remove-test.stl");
    QFile file(path);
    // The file has to exist first, or its absence after removeFile would prove nothing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const ExportableProject exported{Kind::stl, "n", path};
    exported.removeFile();
    EXPECT_FALSE(QFile::exists(path));
    // Nothing is left to delete now; the test passes if this call simply returns.
    exported.removeFile();
}

}  // namespace
