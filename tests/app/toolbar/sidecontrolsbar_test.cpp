// The side control bar: its column per mode followed by the options, rebuilt a turn
// after a change, with the controls that stay kept as they are.
#include "app/toolbar/commandbuttons.h"
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/optiontoggle.h"
#include "app/toolbar/sidecontrolsbar.h"
#include "tests/app/toolbar/toolbarfixture.h"

#include <QSignalSpy>

namespace {

using namespace toolbar::test;
using K = ZPCommandKey;

// Names of the controls: tooltips, "|" for dividers, "option:<label>" for options.
std::vector<QString> namesOf(BarOnSideControlsView const& bar) {
    std::vector<QString> names;
    for (QWidget* control : bar.controls()) {
        // Dividers are recognised by type before the object name is used, and options get a prefix
        // so that they cannot be taken for a command with the same text.
        if (qobject_cast<zpButtonSeparator*>(control))
            names.push_back("|");
        else if (auto* option = qobject_cast<zpOptionToogleItem*>(control))
            names.push_back("option:" + option->tooltip());
        else
            names.push_back(control->objectName());
    }
    return names;
}

// Command controls carry their tooltip as object name, so this gives the text that namesOf()
// returns for a command.
QString name(K key) { return ZPCommand::command(key).tooltip; }

class SideControlsBar : public ToolbarTest {
protected:
    // This initialiser runs in the constructor, before SetUp(). It may use control and scheme
    // because the base class's members are built first.
    BarOnSideControlsView* bar = place(new BarOnSideControlsView(control, scheme), {20, 50});
    // The rebuild comes a turn after the change and the old controls go later still, so one round
    // of events might not be enough.
    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
};

TEST_F(SideControlsBar, ShowsTheToolsColumnThenItsOptions) {
    EXPECT_TRUE(bar->controls().empty()) << "nothing selected in the default tool";
    at(2, 17);
    control.showOptionsIcons({std::make_shared<OptionIconsToogle>("Symmetric", "booliean-extrude-symetric", 3),
                              std::make_shared<OptionIconsToogle>("Copy", "copy-element", 4)});
    settle();
    EXPECT_EQ(namesOf(*bar), (std::vector<QString>{name(K::Confirm), name(K::ExtrudeAuto), name(K::ExtrudeUnite),
                                                   name(K::ExtrudeSubtract), name(K::ExtrudeIntersect),
                                                   name(K::ExtrudeNewBody), "option:Symmetric", "option:Copy"}));
    // The bar stands 38 points of controls wide inside its padding, as tall as its column.
    EXPECT_EQ(bar->width(), 38 + 2 * BarOnSideControlsView::kPadding);
    // Six commands and two options make eight controls of 38 points, stacked without gaps.
    EXPECT_EQ(bar->height(), 8 * 38 + 2 * BarOnSideControlsView::kPadding);
    keep("toolbar-side-extrude.png");
    at(1, 14);
    control.showOptionsIcons({});
    settle();
    const auto names = namesOf(*bar);
    // Twelve commands and one divider; the options are gone because an empty list was sent.
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names[8], "|") << "the sketch's divider is its ninth control";
    EXPECT_EQ(names.back(), name(K::SketchTrash));
    at(13, 14);
    settle();
    EXPECT_EQ(namesOf(*bar), std::vector<QString>{name(K::Confirm)});
}

TEST_F(SideControlsBar, TheSketchDeleteButtonFollowsTheSketchSelection) {
    at(1, 14);
    settle();
    auto* trash = qobject_cast<zpButtonCommand*>(bar->controls().back());
    ASSERT_NE(trash, nullptr);
    EXPECT_FALSE(trash->isEnabled());
    // There is no settle() after this: the button must be enabled at once and in place, not
    // through a rebuild.
    control.setIsSketchElementSelected(true);
    EXPECT_TRUE(trash->isEnabled());
    click(trash);
    EXPECT_EQ(engine.calls, Calls{"keyPress 1 14"}) << "its action: the delete key, as in the view";
    EXPECT_EQ(bar->controls().back(), trash) << "the column was not rebuilt";
}

TEST_F(SideControlsBar, AClickThatChangesTheToolSwapsTheColumnSafely) {
    at(1, 4);
    settle();
    // The spy starts after the first column has settled, so it counts only changes that follow the
    // click.
    QSignalSpy placed(bar, &BarOnSideControlsView::contentChanged);
    auto* done = bar->controls().front();
    // A QPointer turns null when its widget is destroyed, so it can be tested after the rebuild,
    // when the plain pointer may dangle.
    QPointer<QWidget> alive = done;
    click(done);
    EXPECT_EQ(engine.calls, Calls{"setInputModeAndSubMode 0 14"});
    EXPECT_TRUE(alive) << "the clicked control outlives its click";
    settle();
    EXPECT_TRUE(bar->controls().empty());
    EXPECT_FALSE(alive);
    EXPECT_GE(placed.count(), 1);
}

TEST_F(SideControlsBar, ControlsThatStayKeepTheirIdentityAndHover) {
    zp::InputCurrentSelection body;
    // One body alone lists the body's commands, TransformMove among them. Adding a face below puts
    // the face's commands in front, so TransformMove changes its place but must remain the same
    // widget.
    body.bodies = 1;
    control.setCurrentSelection(body);
    settle();
    QWidget* move = nullptr;
    for (QWidget* c : bar->controls())
        if (c->objectName() == name(K::TransformMove)) move = c;
    ASSERT_NE(move, nullptr);
    enter(move);
    body.faces = 1;
    control.setCurrentSelection(body);
    settle();
    QWidget* again = nullptr;
    for (QWidget* c : bar->controls())
        if (c->objectName() == name(K::TransformMove)) again = c;
    EXPECT_EQ(again, move);
    // The pointer neither left nor entered again, so the hover can only have survived with the
    // widget. Sketch at the front then confirms that the column really changed.
    EXPECT_TRUE(static_cast<zpToogleCommand*>(again)->isHovering());
    EXPECT_EQ(namesOf(*bar).front(), name(K::Sketch));
}

}  // namespace
