// The window's file dialogs over the recording engine, with the panels answered
// by the test: Export from the File menu through the dialog, the overlay and the
// save panel; Import through the open panel; a dropped STL into an open project
// through the mesh sheet.
#include "app/commands/appcommands.h"
#include "app/commands/commandentry.h"
#include "app/projects/exportforms.h"
#include "app/projects/exportmodal.h"
#include "app/projects/inputmeshmodal.h"
#include "app/shell/exchangepresenter.h"
#include "app/shell/longoperationmodal.h"
#include "app/shell/mainwindow.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

namespace {

// Turns the event loop in slices of at most 10 ms until done holds or the time is up. done is
// asked once more after the loop, so a condition that came true in the last slice still counts. It
// runs many times and must have no side effects. If it holds at once, no event is processed.
bool spinUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class ExchangeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainViewContainer::Parts parts;
        // A plain widget takes the view's place, so the window comes up without a GL view.
        parts.makeView = [](QWidget* parent) { return new QWidget(parent); };
        // done is passed on rather than called here, as only the control knows when the import has
        // ended.
        parts.importFile = [this](QString const& path, std::function<void()> done) {
            control.importFile(path, std::move(done));
        };
        window = std::make_unique<MainWindow>(engine, control, scheme, std::move(parts));
        window->resize(1000, 700);
        window->show();
        window->exchange()->setOpenPanel([this](QWidget*, QStringList const& filters, PanelAnswer answer) {
            openFilters = filters;
            openAnswer = std::move(answer);
        });
        window->exchange()->setSavePanel([this](QWidget*, SavePanelRequest const& request, PanelAnswer answer) {
            saveRequests.push_back(request);
            saveAnswer = std::move(answer);
        });
        // An open project is needed for Export to have something to write. Its name, "Bracket",
        // comes back as the suggested file name and in the error text.
        control.setCurrentProject(Project{"/p/P1", "Bracket", "P1", std::nullopt, {}});
        control.setIsProjectPickerPresented(false);
        QApplication::processEvents();
        // Opening the project may itself have called the engine. The record is emptied after the
        // events have run, so a test sees just the calls it caused.
        engine.clear();
    }
    void TearDown() override {
        // A test that stops between the export and the save panel's answer still has its temporary
        // file, which is removed here.
        if (auto const& exported = control.exportableProject()) exported->removeFile();
        // The window goes first, by hand. Left to member destruction it would outlive openAnswer,
        // saveRequests and saveAnswer, which are declared after it and which its panel lambdas
        // write to.
        window.reset();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so callers check for
    // the modal or the stored answer themselves.
    void trigger(ZPCommandKey key) {
        auto* entry = window->commands()->entry(key);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
        QApplication::processEvents();
    }
    // Writes the same small STL text under whatever name is asked for, "housing.step" included,
    // and returns the full path.
    QString file(QString const& name) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("solid x\nendsolid x\n");
        return path;
    }
    // Without a turn of the event loop: the overlay's export would run in it.
    void shot(QWidget& widget, QString const& name) {
        // Pictures are saved only when the variable names a folder; an ordinary run skips this.
        if (qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) return;
        widget.grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name + ".png");
    }

    QTemporaryDir folder;
    zp::test::RecordingEngineCalls engine;
    // Declaration order matters here: the control refers to the engine, and the window to engine,
    // control and scheme, so each must be built after what it uses.
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    std::unique_ptr<MainWindow> window;
    QStringList openFilters;
    PanelAnswer openAnswer;
    std::vector<SavePanelRequest> saveRequests;
    PanelAnswer saveAnswer;
};

TEST_F(ExchangeWindowTest, ExportFromTheFileMenuEndsInTheChosenFile) {
    // The engine's export waits on this promise. Holding it back keeps the operation unfinished
    // for as long as the test looks at the overlay; without it the sheet could be gone before the
    // checks.
    std::promise<void> exportMayRun;
    engine.exportGate = exportMayRun.get_future().share();
    trigger(ZPCommandKey::Export);
    ExportModal* modal = window->exchange()->exportModal();
    ASSERT_TRUE(modal);
    EXPECT_TRUE(modal->isVisible());
    modal->chooseExport(ExportType::stl);

    QTest::mouseClick(modal->form()->exportButton(), Qt::LeftButton);
    // The sheet is up before the engine writes, on the worker thread.
    LongOperationModalView* sheet = window->longOperationSheet();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleLabel()->text(), "Exporting Stl file...");
    EXPECT_FALSE(engine.called("exportFile"));
    shot(*window, "window-export-overlay");
    exportMayRun.set_value();
    // The stored answer is the sign that the export is over and the save panel was asked for.
    ASSERT_TRUE(spinUntil([&] { return bool(saveAnswer); }));
    EXPECT_TRUE(engine.called("exportFile stl "));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(control.isPresentingExporting());
    ASSERT_EQ(saveRequests.size(), 1u);
    // The suggested name comes without its ending, which the request carries separately.
    EXPECT_EQ(saveRequests[0].defaultFileName, "Bracket");
    EXPECT_EQ(saveRequests[0].extension, "stl");

    // Read before the panel is answered, because the control drops its exportable project once the
    // copy is done and the path could no longer be asked for.
    const QString temporary = control.exportableProject()->fileURL;
    const QString chosen = folder.filePath("Bracket.stl");
    // The member is emptied before the callback runs. If the callback opened another panel, the
    // new answer would be kept, and a later check of the member cannot mistake the old answer for
    // a new one.
    std::exchange(saveAnswer, nullptr)(chosen);
    ASSERT_TRUE(spinUntil([&] { return !control.exportableProject(); })) << "the copy runs on its own thread";
    QFile written(chosen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "stl");
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_FALSE(control.exportableProject());
}

TEST_F(ExchangeWindowTest, AFailedExportShowsTheAlertAndNoSavePanel) {
    // The two parts of the refusal both reach the user: the reason gives "could not be written",
    // and ENOSPC gives "no space left on the disk".
    engine.exportRefusal = zp::ExportRefusal{zp::ExportRefusal::Reason::NotWritten, ENOSPC};
    trigger(ZPCommandKey::Export);
    ExportModal* modal = window->exchange()->exportModal();
    ASSERT_TRUE(modal);
    modal->chooseExport(ExportType::step);
    QTest::mouseClick(modal->form()->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return control.filesErrorMessage().has_value(); }));
    EXPECT_EQ(control.filesErrorMessage()->title, "Export file error");
    EXPECT_EQ(
        control.filesErrorMessage()->description,
        "Impossible to export file Bracket.step: the file could not be written, there is no space left on the disk.");
    ASSERT_TRUE(window->filesErrorAlert());
    EXPECT_EQ(window->filesErrorAlert()->text(), "Export file error");
    EXPECT_TRUE(saveRequests.empty());
    EXPECT_FALSE(window->longOperationSheet()->isVisible());
}

TEST_F(ExchangeWindowTest, ImportFromTheFileMenuHandsThePickedFileToTheImport) {
    trigger(ZPCommandKey::Import);
    ASSERT_TRUE(openAnswer);
    // Only the start of the first filter is compared, so formats may be added after it without
    // breaking the test.
    EXPECT_TRUE(openFilters.first().startsWith("Importable Files (*.x_t"));
    EXPECT_EQ(openFilters.last(), "Morvel Project (*.mvl)");
    // The panel is not asked for twice while it is open.
    control.setIsPresentingImporting(true);
    const QString step = file("housing.step");
    std::exchange(openAnswer, nullptr)(step);
    // The flag falls within the answer itself, while the import may still be running; its end is
    // awaited separately below.
    EXPECT_FALSE(control.isPresentingImporting());
    ASSERT_TRUE(spinUntil([&] { return !control.longOperationRunning(); }));
    EXPECT_TRUE(engine.called("importStepFile " + step.toStdString()));

    // A cancelled panel imports nothing.
    engine.clear();
    trigger(ZPCommandKey::Import);
    ASSERT_TRUE(openAnswer);
    // An empty optional is the panel's Cancel.
    std::exchange(openAnswer, nullptr)(std::nullopt);
    EXPECT_FALSE(control.isPresentingImporting());
    // Gives an import queued by mistake the chance to run before the record is checked.
    QApplication::processEvents();
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(ExchangeWindowTest, ADroppedStlGoesThroughTheMeshSheetAndItsCopyGoesAfterwards) {
    // The sheet must come up with this guess already chosen.
    engine.guessedUnit = zp::UnitLength::Meter;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("scan.stl"))});
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Built after the drop but sent before it, as a drag enters a widget before it is dropped
    // there. Both events only point to data, which has to outlive them.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->container(), &enter);
    QApplication::sendEvent(window->container(), &drop);
    ASSERT_TRUE(spinUntil([&] { return window->exchange()->meshModal() != nullptr; }));
    InputMeshModal* sheet = window->exchange()->meshModal();
    ASSERT_TRUE(control.importMeshURL());
    // Kept by value, since importMeshURL is empty by the time the file's removal is checked.
    const QString copy = control.importMeshURL()->url;
    EXPECT_NE(copy, folder.filePath("scan.stl")) << "the drop hands over a copy";
    EXPECT_EQ(sheet->currentUnit(), zp::UnitLength::Meter);
    QApplication::processEvents();
    shot(*sheet, "window-mesh-import");
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !control.importMeshURL(); }));
    EXPECT_TRUE(engine.called("importMeshFromFile " + copy.toStdString() + " 3"));
    EXPECT_FALSE(QFile::exists(copy)) << "the dropped copy outlived the import";
}

}  // namespace
