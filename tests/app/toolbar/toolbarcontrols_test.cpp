// The window toolbar's command group, and the artwork of every command the toolbars show.
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/dropdownmenu.h"
#include "app/toolbar/toolbarcontents.h"
#include "app/toolbar/toolbarcontrols.h"
#include "app/toolbar/toolbarsymbols.h"
#include "tests/app/toolbar/toolbarfixture.h"

namespace {

using namespace toolbar::test;
using K = ZPCommandKey;

// Checks the window toolbar's fixed group of buttons and that the commands on show have a picture.
// The group is built once and only its highlighting follows the mode, whereas the artwork tests
// need no widgets: they collect commands from the side bar's columns and a list of keys, then look
// up each picture by name.
class ToolbarControlsTest : public ToolbarTest {};

TEST_F(ToolbarControlsTest, HoldsSketchTheThreeMenusAndAppearanceInEveryMode) {
    auto* group = place(new ToolbarControls(control, scheme));
    // Only direct children are taken, in the order they were added, so buttons nested deeper do
    // not disturb the names or the indices used below.
    const auto buttons = group->findChildren<StyledButton*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<QString> names;
    for (auto* b : buttons) names.push_back(b->objectName());
    EXPECT_EQ(names, (std::vector<QString>{ZPCommand::command(K::Sketch).tooltip, "Modelling", "Transform",
                                           "Construction", ZPCommand::command(K::Appearance).tooltip}));
    const auto menus = group->menus();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0]->commands().size(), 10u);
    EXPECT_EQ(menus[1]->commands().size(), 6u);
    EXPECT_EQ(menus[2]->commands().size(), 4u);
    EXPECT_EQ(menus[2]->commands()[3], ZPCommand::command(K::ProjectOnPlane));
    // The Appearance toggle lights in its tool and the Transform menu in the move tool.
    at(17, 14);
    EXPECT_TRUE(buttons[4]->style().selected());
    at(6, 22);
    EXPECT_FALSE(buttons[4]->style().selected());
    EXPECT_TRUE(menus[1]->style().selected());
    // Comparing the pointers shows that the mode changes neither replaced nor reordered a button.
    EXPECT_EQ(group->findChildren<StyledButton*>(QString(), Qt::FindDirectChildrenOnly), buttons);
}

TEST(ToolbarArtwork, EveryCommandTheToolbarsShowHasItsPicture) {
    std::vector<ZPCommand> shown;
    // All nine counts are 1, so that mode 0 lists the commands of each kind of selection at once.
    zp::InputCurrentSelection everything{1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Only modes with a column of their own are needed: mode 4 repeats that of mode 2, and the
    // others hold just Confirm. Dividers carry no command and are skipped.
    for (int mode : {0, 1, 2, 6, 9})
        for (auto const& item : sideBarContent(mode, everything))
            if (item.command) shown.push_back(*item.command);
    for (K key : {K::Sketch, K::Appearance, K::Extrude, K::Revolve, K::Fillet, K::Chamfer, K::BodyBoolean, K::Hollow,
                  K::SplitBody, K::TaperFace, K::DeleteFace, K::ConvertMeshToBody, K::TransformMove,
                  K::TransformRotate, K::TransformUniformScale, K::Mirror, K::MoveFace, K::AlignFace, K::OffsetPlane,
                  K::RotatePlane, K::PlaneAtAngle, K::ProjectOnPlane, K::Import, K::Export})
        shown.push_back(ZPCommand::command(key));
    for (auto const& command : shown) {
        // This has to stop the test, because the next line dereferences the optional image.
        ASSERT_TRUE(command.image) << command.tooltip.toStdString();
        EXPECT_TRUE(toolbar_symbols::exists(command.image->name)) << command.image->name.toStdString();
    }
    for (char const* group : {"main-modelling", "main-transform", "main-construction"})
        EXPECT_TRUE(toolbar_symbols::exists(group)) << group;
}

TEST(ToolbarArtwork, APictureTakesTheColoursAskedForAndAMissingOneAPlaceholder) {
    // At a pixel ratio of 1 the image is 20 by 20 pixels, so the coordinates below are the
    // picture's own. The first colour draws the lines and the second the points.
    const QImage red = toolbar_symbols::pixmap("sketch-rect", {20, 20}, Qt::red, Qt::blue, 1).toImage();
    EXPECT_EQ(red.pixelColor(3, 10), QColor(Qt::red)) << "the rectangle's left side";
    EXPECT_EQ(red.pixelColor(16, 15).blue(), 255) << "the corner point";
    const QImage missing = toolbar_symbols::pixmap("no-such-picture", {20, 20}, Qt::red, Qt::blue, 1).toImage();
    // A missing picture still gives a usable image, so only exists() can tell that a name is
    // wrong.
    EXPECT_FALSE(missing.isNull());
    EXPECT_FALSE(toolbar_symbols::exists("no-such-picture"));
}

}  // namespace
