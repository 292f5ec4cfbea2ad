// The export dialog over the recording engine: what it opens on, which choices
// outlive it, what each form hands the engine, the facet rule of the Parasolid
// text format, and Cancel. Screenshots go to MORVEL_TEST_SHOTS when set.
#include "app/commands/invalidvaluemark.h"
#include "app/projects/exportforms.h"
#include "app/projects/exportmodal.h"
#include "app/projects/exportoptionrows.h"
#include "app/projects/segmentedpicker.h"
#include "app/services/usersettings.h"
#include "engine/localization.h"
#include "tests/support/activation.h"
#include "tests/support/recordingenginecalls.h"
#include "tests/support/waitfor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// The default locale as it was, back when the test ends.
struct DefaultLocaleKept {
    // Initialised with QLocale(), which copies the default locale of that moment, so the object
    // has to be declared before the test calls setDefault. As a destructor does the restoring, an
    // ASSERT that leaves the test early restores it too.
    QLocale locale;
    ~DefaultLocaleKept() { QLocale::setDefault(locale); }
};

// Each test gets its own settings file, recording engine and control. Dialogs are opened on them
// with open(), driven by clicks and by children looked up by name, and the outcome is read from
// three places: the settings, the engine's recorded calls and options, and the exportable project
// held by the control.
class ExportModalTest : public ::testing::Test {
protected:
    // The project's name, Bracket, comes back in the tests as the default file name and in the
    // texts that refuse an export.
    ExportModalTest() { control.setCurrentProject(Project{"/p/P1", "Bracket", "P1", std::nullopt, {}}); }
    ~ExportModalTest() override {
        // Deletes the file of the export that the control still holds when the test ends. The
        // loops over rows delete theirs themselves, since the control holds one exportable project
        // at a time.
        if (auto const& exported = control.exportableProject()) exported->removeFile();
    }

    // The dialog has to be shown before a test looks at it: in Qt, isVisible() on a child is false
    // as long as its window is hidden, so each visibility check would otherwise read false. The
    // caller owns the dialog, and dropping the pointer destroys it together with its form.
    std::unique_ptr<ExportModal> open() {
        auto modal = std::make_unique<ExportModal>(control, settings);
        modal->show();
        QApplication::processEvents();
        return modal;
    }
    // Searches the form showing now, not the whole dialog. chooseExport() puts another form in
    // place, so look a child up again after it instead of keeping the old pointer. A missing name,
    // or one of another type, records a failure that quotes the name.
    template <class T> static T* child(ExportModal& modal, const char* name) {
        T* found = modal.form()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Export pressed: the dialog closes, the step runs on the worker thread.
    void pressExport(ExportModal& modal) {
        // Only for an export that is expected to start. The dialog must already be hidden when the
        // click returns, while the export itself goes on; waiting until the long operation is gone
        // makes the engine's recorded options and the exportable project ready to read.
        QTest::mouseClick(modal.form()->exportButton(), Qt::LeftButton);
        EXPECT_FALSE(modal.isVisible());
        EXPECT_TRUE(zp::test::waitFor([this] { return !control.longOperationModal(); }));
    }
    // Characters as an input method hands them over, one key event each.
    static void typeText(QWidget* widget, QString const& text) {
        // One QChar per key press is enough here because the full-width forms lie in the Basic
        // Multilingual Plane. QTest::keyClicks would not do, as it sends its text as Latin-1
        // characters.
        for (QChar c : text)
            for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                // The key code is 0, so a field can learn the character from the event's text
                // alone. sendEvent delivers before it returns and does not take ownership, which
                // is why the event may live on the stack.
                QKeyEvent key(type, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &key);
            }
    }
    // Pending events are processed before the grab so that the picture shows the layout after the
    // latest change. Without the variable the call returns at once, and no test depends on it.
    void shot(QWidget& widget, QString const& name) {
        if (qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) return;
        QApplication::processEvents();
        widget.grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name + ".png");
    }

    // The order of these members matters, as they are destroyed in reverse: the settings, which
    // write to a file in this folder, go before the folder is removed, and the control goes before
    // the engine it works on.
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
};

// The settings file does not exist yet, so what the dialog shows here are its built-in defaults.
// The second half exports without touching anything, to see that the same defaults reach the
// engine.
TEST_F(ExportModalTest, AFreshInstallationOpensOnBinaryParasolidOfVisibleBodies) {
    auto modal = open();
    EXPECT_EQ(modal->currentExport(), ExportType::parasolid);
    EXPECT_EQ(modal->picker()->currentIndex(), 3);
    EXPECT_EQ(modal->picker()->button(3)->text(), "Parasolid");
    EXPECT_EQ(child<QComboBox>(*modal, "fileFormat")->currentText(), "Binary");
    EXPECT_TRUE(child<QCheckBox>(*modal, "onlyVisibleEntities")->isChecked());
    EXPECT_FALSE(child<QLabel>(*modal, "facetWarning")->isVisible());
    shot(*modal, "export-parasolid");

    pressExport(*modal);
    EXPECT_EQ(modal->result(), QDialog::Accepted);
    ASSERT_TRUE(control.exportableProject());
    EXPECT_EQ(control.exportableProject()->kind, ExportableProject::Kind::parasolidBinary);
    // The encoding decides the extension: binary Parasolid ends in .x_b, text in .x_t.
    EXPECT_TRUE(control.exportableProject()->fileURL.endsWith(".x_b"));
    EXPECT_EQ(control.exportableProject()->defaultFileName, "Bracket");
    EXPECT_TRUE(engine.lastParasolidOptions.onlyVisibleEntities);
    EXPECT_TRUE(engine.lastParasolidOptions.binaryFormat);
}

// The first dialog changes everything the STL form offers and is destroyed at the end of its
// block. What the second one shows can therefore come only from the stored settings or the
// defaults.
TEST_F(ExportModalTest, TheFormatAndTheQualityOutliveTheDialogAndNothingElseDoes) {
    {
        auto modal = open();
        // The picker's buttons stand in the order of the ExportType values, so the value itself
        // serves as the index; STL is 1.
        QTest::mouseClick(modal->picker()->button(int(ExportType::stl)), Qt::LeftButton);
        EXPECT_EQ(modal->currentExport(), ExportType::stl);
        // The fallback of -1 is no valid choice, so a setting that was not stored cannot pass for
        // a stored one. The check comes before Export is pressed, which shows that the click alone
        // stores the format.
        EXPECT_EQ(settings.integer("preferredExportType", -1), 1) << "stored at the click";
        child<QComboBox>(*modal, "units")->setCurrentIndex(int(UnitsOption::foot));
        child<QComboBox>(*modal, "fileFormat")->setCurrentIndex(int(FileFormatOption::ascii));
        child<QCheckBox>(*modal, "onlyVisibleEntities")->setChecked(false);
        QTest::mouseClick(child<SegmentedPicker>(*modal, "quality")->button(int(QualityOption::Custom)),
                          Qt::LeftButton);
        // Custom is the fourth quality, stored as 3, and it too is stored at the click. Choosing
        // it brings the two tolerance fields into view.
        EXPECT_EQ(settings.integer("exportPreferedTollerance", -1), 3);
        EXPECT_TRUE(child<NumberField>(*modal, "angularDeviation")->isVisible());
        shot(*modal, "export-stl-custom");
        pressExport(*modal);
        EXPECT_EQ(engine.lastStlOptions.unit, zp::UnitLength::Foot);
        EXPECT_FALSE(engine.lastStlOptions.binaryFormat);
        EXPECT_FALSE(engine.lastStlOptions.onlyVisibleEntities);
    }
    auto again = open();
    EXPECT_EQ(again->currentExport(), ExportType::stl);
    // Foot, text encoding and hidden bodies were chosen and exported a moment ago, yet the new
    // form is back at Millimeter, Binary and visible bodies only.
    EXPECT_EQ(child<QComboBox>(*again, "units")->currentText(), "Millimeter");
    EXPECT_EQ(child<QComboBox>(*again, "fileFormat")->currentText(), "Binary");
    EXPECT_TRUE(child<QCheckBox>(*again, "onlyVisibleEntities")->isChecked());
    EXPECT_EQ(child<SegmentedPicker>(*again, "quality")->currentIndex(), int(QualityOption::Custom));
    // The 3MF form reads the same quality.
    again->chooseExport(ExportType::threemf);
    EXPECT_EQ(child<SegmentedPicker>(*again, "quality")->currentIndex(), int(QualityOption::Custom));
    EXPECT_TRUE(child<NumberField>(*again, "chordalTolerance")->isVisible());
    shot(*again, "export-3mf-custom");
}

TEST_F(ExportModalTest, TheMeshFormsSendTheToleranceOfTheQualityAndTheUnitCode) {
    // The engine takes the angular deviation in radians: 0.50614... is 29 degrees and 0.03665...
    // is 2.1 degrees.
    const double lowA = 0.5061454830783556, highA = 0.03665191429188092;
    struct Row {
        const char* name;
        ExportType type;
        QualityOption quality;
        const char* typedAngular;  // into the custom field; nullptr: untouched
        double angular, chordal;
    };
    // Low, Medium and High send fixed pairs, whatever the fields hold. Custom sends the fields,
    // and these start from a preset that depends on the format: the low pair for STL, the high
    // pair for 3MF. Typing 0.01 into the angular field alone sends 0.01 degrees, about 0.000175
    // radians, with the chordal 0.24 of the low pair.
    const Row rows[] = {
        {"STL low", ExportType::stl, QualityOption::Low, nullptr, lowA, 0.24},
        {"STL medium", ExportType::stl, QualityOption::Medium, nullptr, 0.1090830782496456, 0.12},
        {"STL high ignores the fields", ExportType::stl, QualityOption::High, "0.7", highA, 0.06},
        {"STL custom untouched is the low pair", ExportType::stl, QualityOption::Custom, nullptr, lowA, 0.24},
        {"STL custom typed in degrees", ExportType::stl, QualityOption::Custom, "0.01", 0.01 * M_PI / 180, 0.24},
        {"3MF custom untouched is the high pair", ExportType::threemf, QualityOption::Custom, nullptr, highA, 0.06},
        {"3MF low", ExportType::threemf, QualityOption::Low, nullptr, lowA, 0.24},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Stored before the dialog opens, because it takes its format and quality from the
        // settings.
        storeQuality(settings, row.quality);
        storeExportType(settings, row.type);
        auto modal = open();
        if (row.typedAngular) {
            auto* field = child<NumberField>(*modal, "angularDeviation");
            // Emptied first, or the typed digits would be added to the preset already in the
            // field.
            field->clear();
            QTest::keyClicks(field, row.typedAngular);
        }
        pressExport(*modal);
        // The STL and 3MF forms fill separate option records, so the one of the row's own format
        // has to be read.
        const auto tol = row.type == ExportType::stl ? engine.lastStlOptions.tol : engine.lastThreeMFOptions.tol;
        // The angular value may have gone through a conversion from degrees, so a few units in the
        // last place are allowed; the chordal one is compared exactly.
        EXPECT_DOUBLE_EQ(tol.angular_deviation, row.angular);
        EXPECT_EQ(tol.chordal_tolerance, row.chordal);
        control.exportableProject()->removeFile();
    }
    // Every unit, by its code.
    for (int u = 0; u < unitsOptionCount; ++u) {
        storeExportType(settings, ExportType::stl);
        auto modal = open();
        child<QComboBox>(*modal, "units")->setCurrentIndex(u);
        pressExport(*modal);
        // The list counts from 0 and the engine's unit codes from 1: the first entry sends 1, the
        // last one unitsOptionCount.
        EXPECT_EQ(int(engine.lastStlOptions.unit), u + 1);
        control.exportableProject()->removeFile();
    }
}

// With the German locale, as the model's value fields read them: a comma or a point, an expression,
// a unit of the field's kind. Text that gives no tolerance above zero is marked red and
// Export does not start; the field then shows what was typed, never another value.
TEST_F(ExportModalTest, GermanCustomTolerancesAreReadAsTheModelsFieldsReadThemOrRefused) {
    const DefaultLocaleKept kept;
    // Set before any dialog opens, so that its fields are created under the German locale and
    // write 2.1 degrees with a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    storeQuality(settings, QualityOption::Custom);
    storeExportType(settings, ExportType::stl);

    // The fields show the preset in the units of the model's fields.
    {
        auto modal = open();
        EXPECT_EQ(child<NumberField>(*modal, "angularDeviation")->text(), QString::fromUtf8("29°"));
        // The chordal tolerance is shown in millimetres but sent in metres: the 0.24 of the low
        // pair reads 240 mm, and the 0.06 of the high pair 60 mm.
        EXPECT_EQ(child<NumberField>(*modal, "chordalTolerance")->text(), "240 mm");
        modal->chooseExport(ExportType::threemf);
        EXPECT_EQ(child<NumberField>(*modal, "angularDeviation")->text(), QString::fromUtf8("2,1°"));
        EXPECT_EQ(child<NumberField>(*modal, "chordalTolerance")->text(), "60 mm");
        shot(*modal, "export-3mf-custom-german");
        // chooseExport() also stores the format, so without this step the rows below would open on
        // the 3MF form and the STL options they check would not be filled.
        modal->chooseExport(ExportType::stl);
    }

    const double degree = M_PI / 180;
    struct Row {
        const char* angular;
        const char* chordal;
        std::optional<double> angularSent, chordalSent;  // none: refused
        const char* angularShown;                         // once the field is left
        const char* chordalShown;
    };
    // A bare number counts as degrees in the first field and millimetres in the second: 1/4 is
    // 0.25 mm, sent as 0.00025. A written unit wins, so 0.5 cm is sent as 0.005 and shown as 5 mm.
    // Zero and -5 are refused for not being above zero, 5 mm as an angle because it is a length.
    // The fields are judged separately, but one refusal stops the export.
    const Row rows[] = {
        {"10", "0.3", 10 * degree, 0.0003, "10°", "0,3 mm"},
        {"2,5", "0,3", 2.5 * degree, 0.0003, "2,5°", "0,3 mm"},
        {"2.5°", "0.5 cm", 2.5 * degree, 0.005, "2,5°", "5 mm"},
        {"1+1,5", "1/4", 2.5 * degree, 0.00025, "2,5°", "0,25 mm"},
        {"0", "0", std::nullopt, std::nullopt, "0", "0"},
        {"-5", "100000", std::nullopt, 100.0, "-5", "100000 mm"},
        {"10", "abc", 10 * degree, std::nullopt, "10°", "abc"},
        {"5 mm", "2", std::nullopt, 0.002, "5 mm", "2 mm"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.angular) + " / " + row.chordal);
        auto modal = open();
        // Focus moves only within an active window, and the fields rewrite their text when they
        // lose focus.
        ASSERT_TRUE(zp::test::activateUntilActive(modal.get()));
        auto* angular = child<NumberField>(*modal, "angularDeviation");
        auto* chordal = child<NumberField>(*modal, "chordalTolerance");
        for (auto [field, typed] : {std::pair{angular, row.angular}, std::pair{chordal, row.chordal}}) {
            field->setFocus();
            // With everything selected, the first key replaces the preset.
            field->selectAll();
            QTest::keyClicks(field, QString::fromUtf8(typed));
        }
        // Takes the focus off the chordal field, so that both fields have been left before their
        // texts are compared. An accepted value is then rewritten with its unit and a German
        // comma, while a refused one keeps its typed text.
        modal->form()->exportButton()->setFocus();
        EXPECT_EQ(angular->text(), QString::fromUtf8(row.angularShown));
        EXPECT_EQ(chordal->text(), QString::fromUtf8(row.chordalShown));
        EXPECT_EQ(isMarkedInvalidValue(*angular), !row.angularSent);
        EXPECT_EQ(isMarkedInvalidValue(*chordal), !row.chordalSent);
        // Opening the dialog may already have called the engine. Clearing the record here means
        // that an empty list after the click proves the export did not start.
        engine.clear();
        QTest::mouseClick(modal->form()->exportButton(), Qt::LeftButton);
        if (!row.angularSent || !row.chordalSent) {
            EXPECT_TRUE(modal->isVisible()) << "a value it cannot read keeps the dialog open";
            EXPECT_TRUE(engine.calls.empty());
            EXPECT_FALSE(control.longOperationModal());
            // Nothing was exported, so there is no file to delete.
            continue;
        }
        EXPECT_FALSE(modal->isVisible());
        ASSERT_TRUE(zp::test::waitFor([this] { return !control.longOperationModal(); }));
        EXPECT_DOUBLE_EQ(engine.lastStlOptions.tol.angular_deviation, *row.angularSent);
        EXPECT_DOUBLE_EQ(engine.lastStlOptions.tol.chordal_tolerance, *row.chordalSent);
        control.exportableProject()->removeFile();
    }
}

// Japanese and German: full-width digits, signs and separators are read as their ASCII
// forms; a value still refused is named, with the reason, when Export is pressed.
TEST_F(ExportModalTest, FullWidthTolerancesAreReadAndExportNamesARefusedOneAndWhy) {
    const DefaultLocaleKept kept;
    storeQuality(settings, QualityOption::Custom);
    storeExportType(settings, ExportType::stl);
    const double degree = M_PI / 180;
    // The expected reasons come from the same lookups as the dialog's texts, so the test does not
    // depend on their wording.
    const QString lengthRefusal = refusedValueReason(zp::FormatterType::Length);
    auto localized = [](const char* key) { return QString::fromStdString(Localization::localized(key)); };
    const QString aboveZero = localized("Type a value above zero");
    struct Row {
        const char* angular;
        const char* chordal;
        std::optional<double> angularSent, chordalSent;  // none: refused
    };
    // The same rows run under both locales, so a comma has to be a decimal sign in Japanese as
    // well: full-width 2,5 is 2.5 degrees, not 25. The last two rows refuse one field each for
    // different reasons: letters are no length at all, while -5 is a number but not above zero.
    const Row rows[] = {
        {"１０", "０．３", 10 * degree, 0.0003},
        {"２，５", "０，３", 2.5 * degree, 0.0003},
        {"２．５°", "０．５ｃｍ", 2.5 * degree, 0.005},
        {"１＋１，５", "１／４", 2.5 * degree, 0.00025},
        {"10", "0,3", 10 * degree, 0.0003},
        {"１０", "ａｂｃ", 10 * degree, std::nullopt},
        {"－５", "１", std::nullopt, 0.001},
    };
    for (QLocale locale : {QLocale(QLocale::Japanese, QLocale::Japan), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (auto const& row : rows) {
            SCOPED_TRACE(locale.name().toStdString() + " " + row.angular + " / " + row.chordal);
            auto modal = open();
            ASSERT_TRUE(zp::test::activateUntilActive(modal.get()));
            auto* angular = child<NumberField>(*modal, "angularDeviation");
            auto* chordal = child<NumberField>(*modal, "chordalTolerance");
            auto* refused = child<QLabel>(*modal, "refusedValues");
            for (auto [field, typed] : {std::pair{angular, row.angular}, std::pair{chordal, row.chordal}}) {
                field->setFocus();
                field->selectAll();
                typeText(field, QString::fromUtf8(typed));
            }
            engine.clear();
            QTest::mouseClick(modal->form()->exportButton(), Qt::LeftButton);
            if (!row.angularSent || !row.chordalSent) {
                EXPECT_TRUE(modal->isVisible());
                EXPECT_TRUE(engine.calls.empty());
                // A refusing row has exactly one bad field, so one line is expected: the field's
                // label, a colon and the reason. The field's tooltip gives the reason without the
                // label.
                const QString expected = !row.chordalSent ? localized("Chordal tolerance") + ": " + lengthRefusal
                                                          : localized("Angular deviation") + ": " + aboveZero;
                EXPECT_TRUE(refused->isVisible()) << "Export says nothing";
                EXPECT_EQ(refused->text(), expected);
                NumberField* bad = !row.chordalSent ? chordal : angular;
                EXPECT_EQ(bad->toolTip(), !row.chordalSent ? lengthRefusal : aboveZero);
                shot(*modal, "export-refused-" + locale.name());
                // Mended, the field's line goes.
                bad->setFocus();
                bad->selectAll();
                typeText(bad, QString::fromUtf8("２"));
                // The line goes while typing, before the field is left and without a second press
                // of Export.
                EXPECT_FALSE(refused->isVisible());
                continue;
            }
            EXPECT_FALSE(refused->isVisible());
            EXPECT_FALSE(modal->isVisible());
            ASSERT_TRUE(zp::test::waitFor([this] { return !control.longOperationModal(); }));
            EXPECT_NEAR(engine.lastStlOptions.tol.angular_deviation, *row.angularSent, 1e-15);
            EXPECT_NEAR(engine.lastStlOptions.tol.chordal_tolerance, *row.chordalSent, 1e-15);
            control.exportableProject()->removeFile();
        }
    }
}

TEST_F(ExportModalTest, EachFormatWritesItsExtensionUnderItsTitle) {
    struct Row {
        ExportType type;
        const char* extension;
        const char* title;
        std::string call;
    };
    // The call texts end in a space because the path of the exported file, known only after the
    // export, is appended before they are compared.
    const Row rows[] = {
        {ExportType::morvel, ".mvl", "Exporting Morvel file...", "exportProject P1 "},
        {ExportType::stl, ".stl", "Exporting Stl file...", "exportFile stl "},
        {ExportType::threemf, ".3mf", "Exporting 3MF file...", "exportFile 3mf "},
        {ExportType::step, ".step", "Exporting Step file...", "exportFile step "},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.title);
        storeExportType(settings, row.type);
        auto modal = open();
        std::vector<QString> titles;
        // The signal also comes when the operation ends and there is no modal any more, hence the
        // check before the title is read. With the dialog as context object the connection ends
        // with it, so the next row's signals do not reach this row's list.
        QObject::connect(&control, &ZephanControl::longOperationModalChanged, modal.get(), [&] {
            if (control.longOperationModal()) titles.push_back(control.longOperationModal()->title);
        });
        // Drops what opening the form recorded, since the calls are compared as a complete list,
        // order included.
        engine.clear();
        pressExport(*modal);
        EXPECT_EQ(titles, std::vector<QString>{row.title});
        ASSERT_TRUE(control.exportableProject());
        const QString path = control.exportableProject()->fileURL;
        EXPECT_TRUE(path.endsWith(row.extension));
        // The open tool is ended before the file is written.
        EXPECT_EQ(engine.calls, (std::vector<std::string>{"finishActiveTool", row.call + path.toStdString()}));
        control.exportableProject()->removeFile();
    }
}

TEST_F(ExportModalTest, AFacetModelRefusesTheParasolidTextFormatOnly) {
    // Set before the dialog opens, because the Parasolid form asks the engine when it is put up.
    engine.facetGeometry = true;
    auto modal = open();
    auto* format = child<QComboBox>(*modal, "fileFormat");
    auto* warning = child<QLabel>(*modal, "facetWarning");
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(modal->form()->exportButton()->isEnabled());
    // Facets and the text encoding together raise the warning and disable Export; neither does so
    // alone. Going back to binary lifts both at once.
    format->setCurrentIndex(int(FileFormatOption::ascii));
    EXPECT_TRUE(warning->isVisible());
    EXPECT_FALSE(modal->form()->exportButton()->isEnabled());
    shot(*modal, "export-parasolid-facets");
    format->setCurrentIndex(int(FileFormatOption::binary));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(modal->form()->exportButton()->isEnabled());

    // Away and back: the encoding is Binary again and the engine is asked again.
    format->setCurrentIndex(int(FileFormatOption::ascii));
    modal->chooseExport(ExportType::step);
    modal->chooseExport(ExportType::parasolid);
    EXPECT_EQ(child<QComboBox>(*modal, "fileFormat")->currentText(), "Binary");
    // Once for the form the dialog opened on and once for the return from STEP. Changing the
    // encoding does not ask again, nor does the STEP form.
    EXPECT_EQ(engine.callsStartingWith("containsFacetGeometry").size(), 2u);

    // Without facets the text format exports as x_t.
    engine.facetGeometry = false;
    // The detour over STEP brings up a new Parasolid form, which asks the engine again and so
    // learns that the facets are gone.
    modal->chooseExport(ExportType::step);
    modal->chooseExport(ExportType::parasolid);
    child<QComboBox>(*modal, "fileFormat")->setCurrentIndex(int(FileFormatOption::ascii));
    EXPECT_TRUE(modal->form()->exportButton()->isEnabled());
    pressExport(*modal);
    EXPECT_EQ(control.exportableProject()->kind, ExportableProject::Kind::parasolidText);
    EXPECT_TRUE(control.exportableProject()->fileURL.endsWith(".x_t"));
}

// STEP and Parasolid files hold no meshes: their forms name the mesh bodies left out,
// as the visibility switch chooses them; a model of solids alone shows no note.
TEST_F(ExportModalTest, TheSolidFormatsNameTheMeshesTheyLeaveOut) {
    auto modal = open();
    for (ExportType type : {ExportType::step, ExportType::parasolid}) {
        modal->chooseExport(type);
        EXPECT_FALSE(child<QLabel>(*modal, "meshesLeftOut")->isVisible());
    }
    // Each mesh has a name and whether it is visible. The name with a tag in it shows that names
    // are printed as they are; a label that guessed its format could take it for rich text, hence
    // the check for PlainText below.
    engine.meshes = {{"head", true}, {"sh2 <b>", true}, {"spare", false}};
    const std::pair<ExportType, QString> forms[] = {{ExportType::step, "STEP"}, {ExportType::parasolid, "Parasolid"}};
    for (auto const& [type, format] : forms) {
        SCOPED_TRACE(format.toStdString());
        modal->chooseExport(type);
        auto* note = child<QLabel>(*modal, "meshesLeftOut");
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->textFormat(), Qt::PlainText);
        EXPECT_EQ(note->text(), "Meshes are not written to " + format + " files. Left out: head, sh2 <b>");
        // The note follows the switch in place, and the hidden mesh joins the list. The next
        // format's form starts with the switch on again, so its first text is without spare.
        child<QCheckBox>(*modal, "onlyVisibleEntities")->setChecked(false);
        EXPECT_EQ(note->text(), "Meshes are not written to " + format + " files. Left out: head, sh2 <b>, spare");
        shot(*modal, "export-meshes-left-out");
    }
    for (ExportType type : {ExportType::stl, ExportType::threemf}) {
        modal->chooseExport(type);
        // These forms do not have the label at all, not just a hidden one. The search is made
        // directly because child() would record a failure for the missing name.
        EXPECT_FALSE(modal->form()->findChild<QLabel*>("meshesLeftOut")) << "meshes are written";
    }
}

// A form that can only write nothing says why and keeps Export from starting: a project
// without bodies, one whose bodies are all hidden while hidden ones are left out, and
// meshes alone in a format of solids. The project archive always has something to write.
TEST_F(ExportModalTest, AFormWithNothingToWriteSaysWhyAndRefusesExport) {
    // The counts cover solid bodies; meshes are listed apart, each with its visibility. With two
    // hidden bodies and a hidden mesh, every format refuses while hidden ones are left out, and
    // none does once the switch is off. A mesh alone is enough for STL and 3MF but not for STEP
    // and Parasolid.
    struct Case {
        const char* name;
        int bodies, visibleBodies;
        std::vector<std::pair<std::string, bool>> meshes;
        bool onlyVisible;
        const char* solids;  // the note of STEP and Parasolid; empty: Export enabled
        const char* meshFormats;
    };
    const char* empty = ": the project holds nothing to write.";
    const char* hidden = ": there is no visible body to write, and hidden ones are left out.";
    const char* meshesOnly = ": meshes are not written to this format, and there is no body to write.";
    const Case cases[] = {
        {"no body", 0, 0, {}, true, empty, empty},
        {"no body, hidden ones too", 0, 0, {}, false, empty, empty},
        {"all hidden", 2, 0, {{"scan", false}}, true, hidden, hidden},
        {"all hidden, hidden ones too", 2, 0, {{"scan", false}}, false, "", ""},
        {"meshes only", 0, 0, {{"scan", true}}, true, meshesOnly, ""},
        {"meshes only, hidden ones too", 0, 0, {{"scan", false}}, false, meshesOnly, ""},
        {"a body", 1, 1, {}, true, "", ""},
    };
    const std::pair<ExportType, const char*> formats[] = {{ExportType::step, "step"},
                                                          {ExportType::parasolid, "x_b"},
                                                          {ExportType::stl, "stl"},
                                                          {ExportType::threemf, "3mf"}};
    auto modal = open();
    for (auto const& c : cases) {
        for (auto const& [type, extension] : formats) {
            SCOPED_TRACE(std::string(c.name) + ", " + extension);
            engine.bodies = c.bodies;
            engine.visibleBodies = c.visibleBodies;
            engine.meshes = c.meshes;
            // One dialog serves all cases, so the engine's new contents must reach it through a
            // new form. Going through the project archive ensures that the next choice is a real
            // change, and checks on the way that the archive stays exportable in every case.
            modal->chooseExport(ExportType::morvel);
            EXPECT_TRUE(modal->form()->exportButton()->isEnabled());
            EXPECT_FALSE(modal->form()->findChild<QLabel*>("nothingToExport"));
            modal->chooseExport(type);
            child<QCheckBox>(*modal, "onlyVisibleEntities")->setChecked(c.onlyVisible);
            const bool writesMeshes = type == ExportType::stl || type == ExportType::threemf;
            const std::string reason = writesMeshes ? c.meshFormats : c.solids;
            auto* note = child<QLabel>(*modal, "nothingToExport");
            // Export is enabled exactly when there is no reason against it, and the note is
            // visible exactly when there is one.
            EXPECT_EQ(modal->form()->exportButton()->isEnabled(), reason.empty());
            EXPECT_EQ(note->isVisible(), !reason.empty());
            if (reason.empty()) continue;
            EXPECT_EQ(note->text().toStdString(),
                      "Impossible to export file Bracket." + std::string(extension) + reason);
            shot(*modal, QStringLiteral("export-nothing-%1").arg(extension));
            engine.clear();
            QTest::mouseClick(modal->form()->exportButton(), Qt::LeftButton);
            EXPECT_TRUE(modal->isVisible()) << "a refused Export leaves the dialog open";
            EXPECT_TRUE(engine.callsStartingWith("exportFile").empty());
        }
    }
    // The text encoding of Parasolid names its own file.
    engine.bodies = engine.visibleBodies = 0;
    // The last case left no meshes, so with both counts at zero the project is empty. The detour
    // over STEP again makes the Parasolid form read this anew; the switch to text then changes the
    // file name in the note from x_b to x_t.
    modal->chooseExport(ExportType::step);
    modal->chooseExport(ExportType::parasolid);
    child<QComboBox>(*modal, "fileFormat")->setCurrentIndex(int(FileFormatOption::ascii));
    EXPECT_EQ(child<QLabel>(*modal, "nothingToExport")->text().toStdString(),
              std::string("Impossible to export file Bracket.x_t") + empty);
    EXPECT_FALSE(modal->form()->exportButton()->isEnabled());
}

TEST_F(ExportModalTest, CancelClosesAndExportsNothing) {
    auto modal = open();
    modal->chooseExport(ExportType::step);
    // Showing the forms may have called the engine; only what Cancel causes should count.
    engine.clear();
    QTest::mouseClick(modal->form()->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(modal->isVisible());
    EXPECT_EQ(modal->result(), QDialog::Rejected);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_FALSE(control.longOperationModal());
    EXPECT_FALSE(control.exportableProject());
    // The chosen format is kept even though the dialog was cancelled, because it is stored when
    // chosen and not on Export.
    EXPECT_EQ(settings.integer("preferredExportType", -1), int(ExportType::step));
}

TEST_F(ExportModalTest, StoredNumbersThatNameNoCaseReadAsTheDefaults) {
    // Both numbers lie beyond the last choice of their pickers. The format falls back to Parasolid
    // and the quality to Low, just as if nothing had been stored.
    settings.setValue("preferredExportType", 9);
    settings.setValue("exportPreferedTollerance", 7);
    auto modal = open();
    EXPECT_EQ(modal->currentExport(), ExportType::parasolid);
    modal->chooseExport(ExportType::stl);
    EXPECT_EQ(child<SegmentedPicker>(*modal, "quality")->currentIndex(), int(QualityOption::Low));
    EXPECT_FALSE(child<NumberField>(*modal, "angularDeviation")->isVisible());
    pressExport(*modal);
    // The fallback is more than a matter of display: the export sends the angular value of the low
    // pair, 29 degrees in radians.
    EXPECT_EQ(engine.lastStlOptions.tol.angular_deviation, 0.5061454830783556);
}

}  // namespace
