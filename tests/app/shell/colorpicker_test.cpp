// The colour panel over the recording engine: the grid's colours and clicks, the
// seed that must not count as a choice, the palette's edits and their storage, the
// colour well, and what a colour drop carries.
#include "app/services/usersettings.h"
#include "app/shell/colordrop.h"
#include "app/shell/colorgridpicker.h"
#include "app/shell/colorselectview.h"
#include "app/shell/contentview.h"
#include "app/shell/predefinedcolorsview.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QColorDialog>
#include <QFrame>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

using zp::test::RecordingEngineCalls;

// Writes a picture only when MORVEL_TEST_SHOTS names a folder; otherwise the call does nothing,
// and no check depends on the result.
void keep(QWidget& widget, char const* name) {
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
        widget.grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name);
}

// Channels as 0...255 integers, for comparisons that survive 16-bit storage.
std::array<int, 3> bytes(QColor const& c) {
    // Converted first because the grid's colours may be held as HSV, and comparing integers hides
    // the small differences that conversion leaves.
    const QColor rgb = c.toRgb();
    return {rgb.red(), rgb.green(), rgb.blue()};
}

// Builds the text that follows the call's name in the engine's record. The narrowing to float and
// the stream's default precision matter, since the tests compare the whole string.
std::string floats(QColor const& c) {
    const QColor rgb = c.toRgb();
    std::ostringstream out;
    out << float(rgb.redF()) << ',' << float(rgb.greenF()) << ',' << float(rgb.blueF());
    return out.str();
}

// Members are built in the order written and destroyed in reverse: the settings file needs the
// folder's path, and the control needs the engine. A panel made by a test is a local of that test,
// so it is gone before the objects it refers to.
class ColorPanelTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;

    // Pinned so that the desktop's own light or dark setting cannot change the outcome.
    ColorPanelTest() { scheme.setOverride(ColorScheme::Light); }

    // Shows the panel, lets pending events run, then empties the record, so a test counts only the
    // calls made after opening.
    std::unique_ptr<ColorSelectView> panel() {
        auto view = std::make_unique<ColorSelectView>(engine, control, scheme, settings);
        view->show();
        QApplication::processEvents();
        engine.clear();
        return view;
    }
    std::vector<std::string> colourCalls() const { return engine.callsStartingWith("setColorFromColorPicker"); }
};

}  // namespace

TEST(ColorGridPicker, GreysOverHueRowsThatBrightenDownwards) {
    // Ten hue rows plus the grey row on top make eleven.
    const auto grid = ColorGridPicker::colors(10, 10);
    ASSERT_EQ(grid.size(), 11u);
    for (auto const& row : grid) EXPECT_EQ(row.size(), 10u);
    // A hue of -1 marks a grey, for which the hue check is skipped because a grey has none.
    struct Case {
        int row, column;
        float hue, saturation, value;
    };
    // Greys fall from 1 to 0 across the columns: column 3 of 10 gives 1 - 3/9, about 0.667. Below
    // them hue is column/10 and value climbs from 0.2 to 0.95 over the rows: row 2, column 5 gives
    // hue 0.5 and value 0.2 + 0.75/9, about 0.283.
    const Case cases[] = {
        {0, 0, -1, 0, 1},       {0, 9, -1, 0, 0},        {0, 3, -1, 0, 1 - 3 / 9.0f},
        {1, 0, 0, 1, 0.2f},     {1, 9, 0.9f, 1, 0.2f},   {2, 5, 0.5f, 1, 0.2f + 0.75f / 9},
        {10, 0, 0, 1, 0.95f},   {10, 1, 0.1f, 1, 0.95f},
    };
    for (Case const& c : cases) {
        const QColor cell = grid[std::size_t(c.row)][std::size_t(c.column)];
        EXPECT_EQ(cell.alphaF(), 1.0f);
        EXPECT_NEAR(cell.valueF(), c.value, 0.002) << c.row << "," << c.column;
        EXPECT_NEAR(cell.hsvSaturationF(), c.saturation, 0.002) << c.row << "," << c.column;
        if (c.hue >= 0) {
            EXPECT_NEAR(cell.hsvHueF(), c.hue, 0.002) << c.row << "," << c.column;
        }
    }
    EXPECT_EQ(bytes(grid[0][0]), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(bytes(grid[0][9]), (std::array<int, 3>{0, 0, 0}));
    // Full red at value 0.2 is 0.2 * 255 = 51.
    EXPECT_EQ(bytes(grid[1][0]), (std::array<int, 3>{51, 0, 0}));

    // The first argument is the columns, the second the hue rows. Three columns put the middle
    // grey at 1 - 1/2 = 0.5, and two hue rows land exactly on the two ends, 0.2 and 0.95.
    const auto small = ColorGridPicker::colors(3, 2);  // the least the rule allows
    ASSERT_EQ(small.size(), 3u);
    EXPECT_NEAR(small[0][1].valueF(), 0.5, 0.002);
    EXPECT_NEAR(small[1][0].valueF(), 0.2, 0.002);
    EXPECT_NEAR(small[2][0].valueF(), 0.95, 0.002);
}

TEST_F(ColorPanelTest, AClickOnACellPicksItOnceAndOutlinesOnlyThatCell) {
    auto view = panel();
    ColorGridPicker& grid = *view->grid();
    EXPECT_EQ(grid.size(), QSize(250, 275));
    const QRect cell = grid.cellRect(4, 3);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(sameColor(control.pickerColor(), grid.cellColor(4, 3)));
    // Comparing the whole list also proves that one click tells the engine once, not on both press
    // and release.
    EXPECT_EQ(colourCalls(), std::vector<std::string>{"setColorFromColorPicker " + floats(grid.cellColor(4, 3))});

    const QImage shot = grid.grab().toImage();
    const QRect other = grid.cellRect(4, 4);
    // The outline is looked for one pixel inside the left edge, while the middle must keep the
    // cell's colour. The same pixel of the neighbouring cell shows that the outline went nowhere
    // else.
    EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.center().y()), QColor(Qt::white));
    EXPECT_EQ(bytes(shot.pixelColor(cell.center())), bytes(grid.cellColor(4, 3)));
    EXPECT_EQ(bytes(shot.pixelColor(other.left() + 1, other.center().y())), bytes(grid.cellColor(4, 4)));

    QTest::mouseClick(&grid, Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(colourCalls().size(), 1u) << "the same colour again is no change";
    QTest::mouseClick(&grid, Qt::LeftButton, {}, other.center());
    EXPECT_EQ(colourCalls().size(), 2u);
}

TEST_F(ColorPanelTest, TheEnginesSeedIsNotAChoiceButLaterChangesAre) {
    ContentView content(engine, control, scheme, {}, {});
    content.resize(1000, 700);
    content.show();
    QApplication::processEvents();
    engine.clear();
    // What the appearance tool does in one turn when it gets bodies to colour.
    control.showColorPicker(true);
    // Set before any event is processed, so the seed arrives in the same turn as the request to
    // show the panel. It must reach the picker without being sent back to the engine as a user's
    // choice.
    control.setPickerColor({0.2f, 0.4f, 0.6f});
    QApplication::processEvents();
    ColorSelectView* shown = content.colorPicker();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(colourCalls().empty());
    keep(content, "colour-panel-in-content.png");

    // Top, trailing for the left orientation, 16 from the edges.
    EXPECT_EQ(shown->geometry().top(), ContentView::kColorPickerMargin);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: in a width of
    // 1000 the last column is 999, and the margin is counted from there.
    EXPECT_EQ(shown->geometry().right(), content.width() - 1 - ContentView::kColorPickerMargin);
    EXPECT_LE(shown->width(), ColorSelectView::kMaxWidth + 2 * ColorSelectView::kPadding + 2);

    control.setPickerColor({0.5f, 0.5f, 0.1f});  // the engine, while the panel is shown
    // No events are processed in between, so the change has to be passed on within the setter's
    // call.
    EXPECT_EQ(colourCalls(), std::vector<std::string>{"setColorFromColorPicker " + floats(control.pickerColor())});

    engine.clear();
    shown->doneButton()->click();
    // The whole record is compared, not just the colour calls: Done sends the confirmation and
    // does not repeat the colour.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"confirm"});
    control.showColorPicker(false);  // installing the default tool hides it
    QApplication::processEvents();
    EXPECT_EQ(content.colorPicker(), nullptr);

    // A default-constructed QSettings is the application's own store, not the fixture's temporary
    // file, so the key is removed at the end to keep it from later tests. With the value 1 the
    // panel moves to the left edge.
    QSettings().setValue("interfaceOrientation", 1);
    content.refreshOrientation();
    control.showColorPicker(true);
    QApplication::processEvents();
    ASSERT_NE(content.colorPicker(), nullptr);
    EXPECT_EQ(content.colorPicker()->geometry().left(), ContentView::kColorPickerMargin);
    QSettings().remove("interfaceOrientation");
}

TEST_F(ColorPanelTest, PaletteSwatchesPickAndTheAddTileAppendsTheColourAgain) {
    auto view = panel();
    keep(*view, "colour-panel.png");
    PredefinedColorsView& presets = *view->presets();
    ASSERT_EQ(presets.rectangles().size(), 7u);
    QTest::mouseClick(&presets, Qt::LeftButton, {}, presets.itemRect(1).center());
    EXPECT_EQ(bytes(control.pickerColor()), (std::array<int, 3>{0x86, 0xC5, 0xEC}));
    EXPECT_EQ(colourCalls().size(), 1u);

    // The add tile sits just after the last swatch, so its index equals the number of swatches: 7
    // at first, then 8 after one addition.
    const QRect add = presets.itemRect(7);
    QTest::mouseClick(&presets, Qt::LeftButton, {}, add.center());
    QTest::mouseClick(&presets, Qt::LeftButton, {}, presets.itemRect(8).center());  // the add tile moved on
    ASSERT_EQ(presets.rectangles().size(), 9u);
    EXPECT_EQ(presets.rectangles()[7].color, presets.rectangles()[8].color);
    EXPECT_EQ(bytes(PredefinedColorsView::colorOf(presets.rectangles()[7])),
              bytes(PredefinedColorsView::colorOf(presets.rectangles()[1])));
    // Swatches of equal colour still need ids of their own, because entries are compared and
    // deleted as whole values.
    EXPECT_NE(presets.rectangles()[7].id, presets.rectangles()[8].id);
    EXPECT_GT(presets.height(), 30) << "the ninth entry starts a second row";
    // Read back through the settings while the panel is still open, so saving cannot be waiting
    // for it to close.
    EXPECT_EQ(PresetColors::load(settings), presets.rectangles()) << "stored at once";
}

TEST_F(ColorPanelTest, DeletingEverySwatchIsStoredAndRestoreBringsTheDefaultsBack) {
    {
        // The inner scope destroys the first panel. The second one can learn of the deletions only
        // from the stored settings.
        auto view = panel();
        PredefinedColorsView& presets = *view->presets();
        while (!presets.rectangles().empty()) presets.deleteEntry(presets.rectangles().front());
        EXPECT_EQ(presets.itemRect(0), QRect(1, 1, 20, 20)) << "only the add tile is left";
    }
    auto view = panel();
    PredefinedColorsView& presets = *view->presets();
    // A stored empty list has to be told apart from nothing stored, which gives the seven
    // defaults.
    EXPECT_TRUE(presets.rectangles().empty()) << "an empty palette stays empty";
    presets.restorePredefinedPalette();
    ASSERT_EQ(presets.rectangles().size(), 7u);
    EXPECT_EQ(PresetColors::load(settings), presets.rectangles());
}

TEST_F(ColorPanelTest, ALongPressOpensThePopoverWhichAnOutsideClickClears) {
    auto view = panel();
    PredefinedColorsView& presets = *view->presets();
    // A copy, because the entry is later deleted from the list and is still needed to check that
    // it has gone.
    const PresetColors third = presets.rectangles()[2];
    auto longPress = [&](std::size_t index) {
        QTest::mousePress(&presets, Qt::LeftButton, {}, presets.itemRect(index).center());
        // Held until the popover shows, as a person would: a loaded machine runs the timer late.
        EXPECT_TRUE(QTest::qWaitFor([&] { return presets.showingPopoverForColor().has_value(); }, 20000));
        // Released only once the popover is up; an earlier release would count as a click and pick
        // the colour.
        QTest::mouseRelease(&presets, Qt::LeftButton, {}, presets.itemRect(index).center());
    };
    longPress(2);
    ASSERT_NE(presets.popover(), nullptr);
    EXPECT_EQ(presets.showingPopoverForColor(), third);
    EXPECT_TRUE(colourCalls().empty()) << "a long press is not a click";

    presets.popover()->close();  // what a click outside the popover does
    QApplication::processEvents();
    // The remembered entry must be cleared on closing, or the next long press on the same swatch
    // might not register as a change.
    EXPECT_FALSE(presets.showingPopoverForColor());
    longPress(2);
    ASSERT_NE(presets.popover(), nullptr) << "it opens again";

    // The buttons are found by object name, so renaming them in the popover makes this lookup
    // return null.
    presets.popover()->findChild<QToolButton*>("popoverDelete")->click();
    QApplication::processEvents();
    EXPECT_FALSE(presets.showingPopoverForColor());
    EXPECT_EQ(presets.rectangles().size(), 6u);
    EXPECT_EQ(std::count(presets.rectangles().begin(), presets.rectangles().end(), third), 0);
    EXPECT_EQ(PresetColors::load(settings), presets.rectangles());

    longPress(0);
    ASSERT_NE(presets.popover(), nullptr);
    presets.popover()->findChild<QToolButton*>("popoverRestore")->click();
    QApplication::processEvents();
    EXPECT_EQ(presets.rectangles().size(), 7u);
    EXPECT_EQ(presets.popover(), nullptr);
}

TEST_F(ColorPanelTest, TheColourDialogOfTheWellEditsTheSameColour) {
    auto view = panel();
    view->well()->click();
    // The dialog is there as soon as click() returns, so it must open without blocking; a modal
    // loop would hold the test here.
    ASSERT_NE(view->well()->dialog(), nullptr);
    EXPECT_FALSE(view->well()->dialog()->testOption(QColorDialog::ShowAlphaChannel));
    view->well()->dialog()->setCurrentColor(QColor(10, 200, 30));
    EXPECT_EQ(bytes(control.pickerColor()), (std::array<int, 3>{10, 200, 30}));
    EXPECT_EQ(colourCalls().size(), 1u);
    control.setPickerColorValue(QColor(1, 2, 3));  // a grid click, say: the dialog follows
    EXPECT_EQ(bytes(view->well()->dialog()->currentColor()), (std::array<int, 3>{1, 2, 3}));
    // Two calls, not three: following the new colour makes the dialog change too, and that must
    // not come back as another choice.
    EXPECT_EQ(colourCalls().size(), 2u);
    // QPointer turns null when its object is destroyed, so it can still be asked after the panel
    // is gone.
    QPointer<QColorDialog> dialog = view->well()->dialog();
    view.reset();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isNull()) << "the dialog goes with the panel";
}

TEST(ColorDropDelegate, HandsOverTheColourOfADropAndRefusesOtherData) {
    auto withPayload = [](QByteArray payload) {
        auto data = std::make_unique<QMimeData>();
        data->setData(colordrag::kMimeType, payload);
        return data;
    };
    // The panel's own format is three floats of four bytes each, 12 bytes in all, in red, green,
    // blue order.
    auto floatsPayload = [](float r, float g, float b) {
        QByteArray bytes(12, 0);
        const float v[3] = {r, g, b};
        std::memcpy(bytes.data(), v, 12);  // little-endian hosts only, as the builds are
        return bytes;
    };
    auto qtColour = [](QColor c) {
        auto data = std::make_unique<QMimeData>();
        data->setColorData(c);
        return data;
    };
    auto text = std::make_unique<QMimeData>();
    text->setText("red");
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        char const* what;
        std::unique_ptr<QMimeData> data;
        // An empty value means the drop has to be refused.
        std::optional<zp::float3> expected;
    };
    // Qt's channels are divided by 255, so 51 becomes 0.2. Numbers out of range are clamped, but
    // NaN is refused, as is a payload shorter or longer than 12 bytes.
    Case cases[] = {
        {"own type", withPayload(floatsPayload(0.25f, 0.5f, 1)), zp::float3{0.25f, 0.5f, 1}},
        {"Qt colour, alpha ignored", qtColour(QColor(255, 128, 0, 10)), zp::float3{1, 128 / 255.0f, 0}},
        {"both forms of one colour", colordrag::mimeData(QColor(0, 51, 255)), zp::float3{0, 0.2f, 1}},
        {"out of range is held to 0...1", withPayload(floatsPayload(-1, 2, 0.5f)), zp::float3{0, 1, 0.5f}},
        {"text", std::move(text), std::nullopt},
        {"short payload", withPayload(QByteArray(8, 0)), std::nullopt},
        {"long payload", withPayload(QByteArray(16, 0)), std::nullopt},
        {"not a number", withPayload(floatsPayload(nan, 0, 0)), std::nullopt},
        {"nothing", std::make_unique<QMimeData>(), std::nullopt},
    };
    for (Case const& c : cases) {
        std::vector<zp::float3> dropped;
        ColorDropDelegate delegate([&](zp::float3 rgb) { dropped.push_back(rgb); });
        // Asking whether a drop is acceptable must agree with performing it and must not deliver a
        // colour itself; the count below would show a second delivery.
        EXPECT_EQ(delegate.canAccept(*c.data), c.expected.has_value()) << c.what;
        EXPECT_EQ(delegate.performDrop(*c.data), c.expected.has_value()) << c.what;
        // Stops the test on a wrong count, so that dropped[0] is read only when it exists.
        ASSERT_EQ(dropped.size(), c.expected ? 1u : 0u) << c.what;
        if (c.expected) {
            // The tolerance leaves room for QColor's 16-bit channels, whose step is 1/65535, about
            // 0.000015.
            EXPECT_NEAR(dropped[0].x, c.expected->x, 1e-4) << c.what;
            EXPECT_NEAR(dropped[0].y, c.expected->y, 1e-4) << c.what;
            EXPECT_NEAR(dropped[0].z, c.expected->z, 1e-4) << c.what;
        }
    }
}
