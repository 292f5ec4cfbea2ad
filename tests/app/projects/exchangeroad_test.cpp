// Files out and back in through the window on the real engine and kernel (3D view
// stubbed, panels answered by the test): a model exported from the dialog and
// imported through the open panel comes back with the same bodies, faces and
// volumes; STL units and quality change what is written; an STL in inches comes
// back at its size through the unit sheet; a write that fails says so.
#include "app/commands/appcommands.h"
#include "app/commands/commandentry.h"
#include "app/projects/exportforms.h"
#include "app/projects/exportmodal.h"
#include "app/projects/exportoptionrows.h"
#include "app/projects/inputmeshmodal.h"
#include "app/projects/segmentedpicker.h"
#include "app/services/usersettings.h"
#include "app/shell/exchangepresenter.h"
#include "app/shell/mainwindow.h"
#include "app/shell/startup.h"
#include "bridge/engineforwarder.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "kernel/pk.h"
#include "tests/app/projects/storefixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Events are pumped here by hand because the work under test reports back to the main thread
// through the event loop; a plain sleep would leave those results undelivered. The condition is
// evaluated again after the loop, so one that turns true right at the deadline still counts. A
// timeout returns false without failing the test, so callers that care must assert on the result.
// The condition runs many times and should have no side effects.
bool waitUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Ordering looks at the volume alone, which lets two lists be compared index by index whatever
// order the document keeps its elements in. Bodies in one test therefore need clearly different
// volumes, or the pairing becomes arbitrary.
struct BodySummary {
    int faces = 0;
    double volume = 0;
    bool operator<(BodySummary const& other) const { return volume < other.volume; }
};

// Looked up on each call instead of being kept, so the helpers read whichever database the shared
// engine holds at that moment.
std::shared_ptr<zp::Database> document() { return zp::Engine::shared().database->database; }

std::vector<BodySummary> bodies() {
    std::vector<BodySummary> out;
    for (auto const& element : document()->elements) {
        auto body = std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element);
        // Meshes and elements without a valid kernel body are skipped, so an imported STL does not
        // raise the body count.
        if (!body || !body->hasValidBody()) continue;
        BodySummary summary;
        int* faces = nullptr;
        EXPECT_EQ(PK_BODY_ask_faces(body->bodyTag, &summary.faces, &faces), 0);
        // The kernel allocates the face array and the caller must release it; the count is all
        // that is needed here.
        PK_MEMORY_free(faces);
        double mass = 0, cofg[3], periphery = 0;
        // For a solid the kernel's amount is its volume. Mass, centre of gravity and periphery are
        // received but not used.
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body->bodyTag, 1.0, nullptr, &summary.volume, &mass, cofg, nullptr,
                                           &periphery),
                  0);
        out.push_back(summary);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::shared_ptr<zp::MeshElement>> meshes() {
    std::vector<std::shared_ptr<zp::MeshElement>> out;
    for (auto const& element : document()->elements)
        if (auto mesh = std::dynamic_pointer_cast<zp::MeshElement>(element)) out.push_back(mesh);
    return out;
}

// The volume a closed triangle mesh encloses, in cubic metres.
double enclosedVolume(zp::MeshElement const& mesh) {
    // Each triangle forms a tetrahedron with the origin whose signed volume is a·(b×c)/6; over a
    // closed, consistently wound mesh the parts outside the solid cancel. For corners (1,0,0),
    // (0,1,0), (0,0,1) the term is 1/6. Coordinates are widened to double before multiplying to
    // limit rounding.
    double volume = 0;
    for (auto const& t : *mesh.triangles) {
        auto const& a = t.corners[0];
        auto const& b = t.corners[1];
        auto const& c = t.corners[2];
        volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                   double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
                  6.0;
    }
    // The sign depends on whether the facets wind inwards or outwards, which does not matter for
    // the size.
    return std::abs(volume);
}

QByteArray contents(QString const& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so the failure shows up in the caller's checks
    // on the contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExchangeRoadTest : public morvel::test::StoreFixture {
protected:
    // The application is started before the window is built, and the panels are replaced before
    // any test triggers a command, so no native file dialog can block the run.
    void SetUp() override {
        StoreFixture::SetUp();
        ASSERT_TRUE(exports.isValid());
        StartupPlaces places;
        places.resourceFolder = QStringLiteral(MORVEL_BUILD_RESOURCE_DIR);
        places.projectsRoot = QFileInfo(store).path();
        places.localeName = "en_US";
        startApplication(engine, places);
        // Settings outlive a test, and export quality is among them; clearing them gives every
        // test the same defaults.
        UserSettings::standard().clear();
        MainViewContainer::Parts parts;
        parts.makeView = [](QWidget* parent) { return new QWidget(parent); };
        window = std::make_unique<MainWindow>(engine, control, scheme, std::move(parts));
        window->resize(1000, 760);
        window->show();
        // The save panel saves under the proposed name in the test's folder.
        window->exchange()->setSavePanel([this](QWidget*, SavePanelRequest const& request, PanelAnswer answer) {
            // Recording the path also records that the panel was asked for at all: an empty value
            // means no save panel came.
            saved = exports.filePath(request.defaultFileName + "." + request.extension);
            answer(saved);
        });
        // The path is read when the panel is asked for, not when this is installed, so a test sets
        // toOpen just before triggering the import.
        window->exchange()->setOpenPanel(
            [this](QWidget*, QStringList const&, PanelAnswer answer) { answer(toOpen); });
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window was built on the engine and the control, so it goes first, while the bridge
        // is still in place.
        window.reset();
        engine.resetBridge();
    }

    void openNewProject(std::string const& name) {
        const QString folder = QString::fromStdString(engine.createNewProject(name));
        ASSERT_FALSE(folder.isEmpty());
        control.openProject(ZephanControl::projectFromFolder(folder));
        // Opening carries on after the call returns. Bodies may be added once the picker has gone
        // and no long operation is running.
        ASSERT_TRUE(waitUntil([&] { return !control.isProjectPickerPresented() && !control.longOperationRunning(); }));
    }
    static void add(int body, bool visible = true) {
        auto element = std::make_shared<zp::ParasolidBodyElement>(body);
        element->visibility = visible ? zp::Element::Visible : zp::Element::Hidden;
        // Visibility is set before this point, so the element enters the document already in its
        // final state.
        zp::Engine::shared().database->perform([&](std::shared_ptr<zp::Database> const& d) { d->append(element); });
    }
    // Lengths are in metres, so a side of 0.05 is 50 mm; the offset moves the box along x to keep
    // bodies apart.
    static void addBox(double side, double at = 0, bool visible = true) {
        const double corner[3] = {at, 0, 0}, size[3] = {side, side, side};
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        add(body, visible);
    }
    static void addCylinder(double radius, double height, double at = 0) {
        const double base[3] = {at, 0, 0}, axis[3] = {0, 0, 1};
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, radius, height, &body), 0);
        add(body);
    }

    // Export from the File menu with the dialog set up by the caller; the saved
    // file's path, empty when no save panel came.
    QString exportAs(ExportType type, std::function<void(ExportForm&)> const& setUp = {}) {
        // Without this, an export that brings up no panel would return the path of the previous
        // one.
        saved.clear();
        auto* entry = window->commands()->entry(ZPCommandKey::Export);
        EXPECT_TRUE(entry->isEnabled());
        entry->trigger();
        ExportModal* modal = window->exchange()->exportModal();
        EXPECT_TRUE(modal);
        // A gtest ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded above and the helper leaves by hand.
        if (!modal) return {};
        // The type is chosen before the form is fetched, so that the set-up and the click act on
        // the form as it stands for that type.
        modal->chooseExport(type);
        if (setUp) setUp(*modal->form());
        QTest::mouseClick(modal->form()->exportButton(), Qt::LeftButton);
        // The wait result is not checked here; callers judge the export by the file and by the
        // error message.
        waitUntil([&] { return !control.longOperationModal() && !control.exportableProject(); });
        return saved;
    }
    void importThroughPanel(QString const& path) {
        toOpen = path;
        window->commands()->entry(ZPCommandKey::Import)->trigger();
        // For a mesh this can return before the unit sheet is up, so a test that needs the sheet
        // waits for it separately.
        waitUntil([&] { return !control.longOperationRunning() && !control.isBusyWithFiles(); });
    }
    static void choose(ExportForm& form, const char* picker, int index) {
        // The picker is found by object name, and enum values are passed as row indexes, so the
        // rows must keep the order of the enum.
        form.findChild<QComboBox*>(picker)->setCurrentIndex(index);
    }

    QTemporaryDir exports;
    QString saved;
    std::optional<QString> toOpen;
    // Declaration order matters: the control is constructed from the engine, and the window, which
    // uses both, is declared last and so destroyed first.
    EngineForwarder engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ExchangeRoadTest, StepAndTransmitFilesComeBackWithTheSameBodies) {
    struct Row {
        const char* name;
        ExportType type;
        int encoding;  // the Parasolid encoding; -1: none
        const char* extension;
    };
    const Row rows[] = {
        {"STEP", ExportType::step, -1, "step"},
        {"Parasolid binary", ExportType::parasolid, int(FileFormatOption::binary), "x_b"},
        {"Parasolid text", ExportType::parasolid, int(FileFormatOption::ascii), "x_t"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        openNewProject("Bracket");
        addBox(0.05);
        // The volumes differ widely: the cylinder has about 9.4e-6 cubic metres and the box
        // 1.25e-4, so the cylinder sorts first both before and after the trip.
        addCylinder(0.01, 0.03, 0.1);
        const auto before = bodies();
        ASSERT_EQ(before.size(), 2u);
        const QString file = exportAs(row.type, [&](ExportForm& form) {
            if (row.encoding >= 0) choose(form, "fileFormat", row.encoding);
        });
        ASSERT_EQ(file, exports.filePath(QStringLiteral("Bracket.") + row.extension));
        EXPECT_FALSE(control.filesErrorMessage());
        ASSERT_TRUE(QFile::exists(file));

        // Back to the browser, and the file in through the open panel: a new project named after it.
        control.closeCurrentProject();
        // With no project open, the import has to create one; the picker being gone afterwards
        // shows that it did.
        importThroughPanel(file);
        ASSERT_FALSE(control.isProjectPickerPresented());
        EXPECT_EQ(control.currentProjectName(), "Bracket");
        const auto after = bodies();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].faces, before[i].faces);
            // The tolerance is relative: for the box it allows 1.25e-10 cubic metres.
            EXPECT_NEAR(after[i].volume, before[i].volume, before[i].volume * 1e-6);
        }
        control.closeCurrentProject();
    }
}

TEST_F(ExchangeRoadTest, StlUnitsAndQualityChangeWhatIsWritten) {
    openNewProject("Pin");
    addCylinder(0.01, 0.03);
    // Text in inches against text in millimetres: the same facets, 25.4 times smaller.
    auto text = [&](int units) {
        // Both exports propose the same file name, so the bytes are read before the next export
        // replaces them.
        return contents(exportAs(ExportType::stl, [&](ExportForm& form) {
            choose(form, "fileFormat", int(FileFormatOption::ascii));
            choose(form, "units", units);
        }));
    };
    const QByteArray millimetres = text(int(UnitsOption::millimeter)), inches = text(int(UnitsOption::inch));
    ASSERT_TRUE(millimetres.startsWith("solid"));
    EXPECT_EQ(millimetres.count("facet normal"), inches.count("facet normal"));
    auto largest = [](QByteArray const& stl) {
        double most = 0;
        for (QByteArray const& line : stl.split('\n')) {
            // Collapsing the spaces removes the indentation, so a vertex line splits into exactly
            // four words: the keyword and three coordinates.
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() == 4 && words[0] == "vertex")
                for (int i = 1; i < 4; ++i) most = std::max(most, std::abs(words[i].toDouble()));
        }
        return most;
    };
    // The height of 0.03 m is the largest coordinate, 30 mm or about 1.181 in. It lies on the flat
    // end, so the faceting of the round side does not affect it.
    EXPECT_NEAR(largest(millimetres), 30.0, 1e-3);
    EXPECT_NEAR(largest(inches), 30.0 / 25.4, 1e-4);

    // Binary files count their facets at byte 80: the finer the quality, the more.
    auto facets = [&](QualityOption quality) {
        // Stored before the dialog opens, since the quality is taken from the settings here and
        // not picked in the form.
        storeQuality(UserSettings::standard(), quality);
        const QByteArray binary = contents(exportAs(ExportType::stl));
        EXPECT_GE(binary.size(), 84);
        quint32 count = 0;
        std::memcpy(&count, binary.constData() + 80, 4);
        // Binary STL has an 80-byte header, a 4-byte count and 50 bytes per facet, so 12 facets
        // make 684 bytes. A text file would fail this check.
        EXPECT_EQ(binary.size(), qsizetype(84 + 50 * count));
        return count;
    };
    const quint32 low = facets(QualityOption::Low), high = facets(QualityOption::High);
    EXPECT_GT(high, low);
}

TEST_F(ExchangeRoadTest, AnStlInInchesComesBackAtItsSizeThroughTheUnitSheet) {
    openNewProject("Cube");
    addBox(0.05);
    const QString file = exportAs(ExportType::stl, [&](ExportForm& form) { choose(form, "units", int(UnitsOption::inch)); });
    ASSERT_FALSE(file.isEmpty());

    // Into the open project: the sheet guesses millimetres (the cube spans 1.97), the user says inches.
    importThroughPanel(file);
    ASSERT_TRUE(waitUntil([&] { return window->exchange()->meshModal() != nullptr; }));
    InputMeshModal* sheet = window->exchange()->meshModal();
    EXPECT_EQ(sheet->currentUnit(), zp::UnitLength::Millimeter);
    // The picker's buttons count from 0 while the unit values start at 1, hence the shift.
    QTest::mouseClick(sheet->unitPicker()->button(int(zp::UnitLength::Inch) - 1), Qt::LeftButton);
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !meshes().empty(); }));
    // The engine holds the mesh before the main thread hears that the import has ended.
    EXPECT_TRUE(waitUntil([&] { return !control.importMeshURL(); })) << "the sheet closes once the import has ended";
    auto mesh = meshes().front();
    EXPECT_EQ(mesh->name(), "Cube");
    // Six square faces, two triangles each.
    EXPECT_EQ(mesh->triangles->size(), 12u);
    // Read as millimetres, the cube would enclose only about 7.6e-9 cubic metres instead of
    // 1.25e-4, so this check tells the two units apart.
    EXPECT_NEAR(enclosedVolume(*mesh), 0.05 * 0.05 * 0.05, 1e-9);
    EXPECT_EQ(bodies().size(), 1u) << "the cube itself is still there";
}

TEST_F(ExchangeRoadTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    openNewProject("Hidden");
    addBox(0.05, 0, false);
    // Taken before the attempt and compared at the end, so STEP files already in the temporary
    // folder do not matter but a leftover from this export would show.
    const QStringList before = QDir::temp().entryList({"*.step"}, QDir::Files);
    // Every body hidden: the form says so and Export starts nothing.
    window->commands()->entry(ZPCommandKey::Export)->trigger();
    // The dialog is driven directly, not through exportAs, because it has to stay open while its
    // note and button are inspected.
    ExportModal* modal = window->exchange()->exportModal();
    ASSERT_TRUE(modal);
    modal->chooseExport(ExportType::step);
    auto* note = modal->form()->findChild<QLabel*>("nothingToExport");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(),
              "Impossible to export file Hidden.step: there is no visible body to write, and hidden "
              "ones are left out.");
    EXPECT_FALSE(modal->form()->exportButton()->isEnabled());
    // Qt ignores a click on a disabled button; the checks below confirm that nothing was started
    // by it.
    QTest::mouseClick(modal->form()->exportButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(control.longOperationModal());
    EXPECT_TRUE(saved.isEmpty()) << "a save panel came for a file that was not written";
    EXPECT_FALSE(control.filesErrorMessage());
    // The dialog is still open because no export ran; it is dismissed so that the export below
    // starts from a new one.
    modal->reject();
    QApplication::processEvents();
    EXPECT_EQ(QDir::temp().entryList({"*.step"}, QDir::Files), before);

    // With the hidden bodies included the same export succeeds.
    control.setFilesErrorMessage(std::nullopt);
    // Clearing the checkbox makes the hidden box count as something to write, which enables the
    // button that exportAs clicks.
    const QString all = exportAs(ExportType::step, [](ExportForm& form) {
        form.findChild<QCheckBox*>("onlyVisibleEntities")->setChecked(false);
    });
    EXPECT_TRUE(QFile::exists(all));
    EXPECT_FALSE(control.filesErrorMessage());
}

}  // namespace
