/*
 * Checks the context menu of the 3D view as data, without opening it. ViewContextMenuHandler
 * builds a menu for the picked element, or for none, and reports that element through elementId.
 * Its entries call the engine when triggered. The recording engine shows both sides: building
 * menus must leave it empty, and triggering entries must leave one call each, in order.
 */
#include "app/view3d/viewcontextmenu.h"
#include "tests/support/recordingenginecalls.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The menu as text: titles in order, "-" for a separator.
std::vector<std::string> entries(QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : menu.actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// A 16-point icon with drawn pixels (a missing drawing leaves it transparent).
bool hasInk(const QIcon& icon) {
    // A null icon gives an image of height 0, so the loops do not run and the count stays 0.
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
    // A few solid pixels are enough for a thin line drawing, while one or two stray ones are not.
    return opaque >= 8;
}

// Compares the whole text, so a title with a mnemonic "&" would need it here too. The result is
// null when nothing matches, and callers trigger it directly, so they must name entries the menu
// has.
QAction* entry(QMenu& menu, const char* title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

TEST(ViewContextMenu, HoldsTheEntriesForTheKindOfElement) {
    using Entries = std::vector<std::string>;
    const Entries common{"Show All", "Hide", "Hide Others", "Zoom To Element"};
    // Puts the entries for one kind after the common four. For a face that makes eight: the four,
    // a separator, "Create Sketch On Face", a separator and "Zoom To Fit Content".
    auto with = [&](std::initializer_list<std::string> tail) {
        Entries e = common;
        e.insert(e.end(), tail);
        return e;
    };
    struct Case {
        const char* name;
        std::optional<zp::ZephanId> id;
        Entries expected;
    };
    // With 3 as the middle number the sketch entry appears whatever the first number is (1, 2 or
    // 8). With 2 in the middle just the case starting with 4 offers a new sketch; those starting
    // with 6 and 3 add nothing.
    const Case cases[] = {
        {"nothing", std::nullopt, {"Show All", "-", "Zoom To Fit Content"}},
        {"face", zp::ZephanId{4, 2, 7}, with({"-", "Create Sketch On Face", "-", "Zoom To Fit Content"})},
        {"sketch curve", zp::ZephanId{1, 3, 1}, with({"-", "Edit Sketch", "-", "Zoom To Fit Content"})},
        {"curve on a sheet edge", zp::ZephanId{2, 3, 1}, with({"-", "Edit Sketch", "-", "Zoom To Fit Content"})},
        {"contour", zp::ZephanId{8, 3, 2}, with({"-", "Edit Sketch", "-", "Zoom To Fit Content"})},
        {"body", zp::ZephanId{6, 2, 0}, with({"-", "Zoom To Fit Content"})},
        {"edge", zp::ZephanId{3, 2, 5}, with({"-", "Zoom To Fit Content"})},
        {"plane", zp::ZephanId{10, 4, 0}, with({"-", "Zoom To Fit Content"})},
    };
    zp::test::RecordingEngineCalls engine;
    // One handler serves all the cases, so each call must replace the element kept from the case
    // before, including the empty one.
    ViewContextMenuHandler handler(engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = handler.menu(c.id);
        EXPECT_EQ(entries(*menu), c.expected);
        EXPECT_EQ(handler.elementId(), c.id);
        for (QAction* a : menu->actions()) {
            EXPECT_TRUE(a->shortcut().isEmpty());
            // Separators have no drawing, so the icon check leaves them out.
            if (!a->isSeparator()) {
                EXPECT_TRUE(hasInk(a->icon())) << a->text().toStdString();
            }
        }
        // Pictures for looking at are written just when the variable names a folder, which must
        // exist since saving does not create it. "sketch curve" becomes
        // contextmenu-sketch-curve.png.
        if (const char* folder = std::getenv("MORVEL_SCREENSHOTS"))
            menu->grab().save(QString("%1/contextmenu-%2.png").arg(folder, QString(c.name).replace(' ', '-')));
    }
    EXPECT_TRUE(engine.calls.empty());
}

TEST(ViewContextMenu, ActionsUseTheElementTheMenuWasBuiltFor) {
    zp::test::RecordingEngineCalls engine;
    ViewContextMenuHandler handler(engine);
    auto faceMenu = handler.menu(zp::ZephanId{4, 2, 7});
    entry(*faceMenu, "Hide")->trigger();
    entry(*faceMenu, "Hide Others")->trigger();
    entry(*faceMenu, "Zoom To Element")->trigger();
    entry(*faceMenu, "Create Sketch On Face")->trigger();
    entry(*faceMenu, "Show All")->trigger();
    entry(*faceMenu, "Zoom To Fit Content")->trigger();
    // Built after the face entries have been triggered, so the test says nothing about what an
    // older menu's entries act on once a newer menu exists.
    auto sketchMenu = handler.menu(zp::ZephanId{8, 3, 2});
    entry(*sketchMenu, "Edit Sketch")->trigger();
    // The element appears in the text with colons, {4, 2, 7} as 4:2:7. Show All and Zoom To Fit
    // carry none, though they were triggered from a face's menu.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"hide 4:2:7", "hideOthers 4:2:7", "zoomToFitElement 4:2:7",
                                                      "createSketchOnFace 4:2:7", "showAll", "zoomToFit",
                                                      "editSketch 8:3:2"}));
}
