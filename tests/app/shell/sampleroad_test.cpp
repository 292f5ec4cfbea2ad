// The sample project as a new user meets it, on the real engine and GL view: added
// from the welcome panel with its block in its tile, opened, the block framed and shaded
// like a body modelled in the window, and its tile showing it afterwards. And a project's thumbnail written
// when the program quits with the project open, as the back button writes it.
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/projectsgrid.h"
#include "app/projects/projecttile.h"
#include "app/projects/welcomeview.h"
#include "app/shell/mainwindow.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/windowroadfixture.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace zp::test;

// How much of an image is shaded body (grey, neither the light background nor near
// black) and how much is near black; clear pixels are neither.
struct Shades {
    double body = 0, black = 0;
};

Shades shadesOf(QImage const& image) {
    Shades s;
    const double pixels = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() < 128) continue;  // a thumbnail's clear background
            const int g = grey(image, {x, y});
            if (g < 40) s.black += 1 / pixels;
            else if (g < 215) s.body += 1 / pixels;
        }
    return s;
}

class SampleRoad : public WindowRoadTest {
protected:
    ProjectPickerBrowser* browser() {
        return qobject_cast<ProjectPickerBrowser*>(morvel->window().container()->browser());
    }
    ProjectTile* tile(QString const& id) {
        return browser() && browser()->grid() ? browser()->grid()->tile(id) : nullptr;
    }
};

TEST_F(SampleRoad, TheSampleOpensFramedAndShadedAndItsTileShowsIt) {
    auto& control = morvel->control();
    // The new project of the fixture, untouched, goes with its close: the store is empty.
    control.closeCurrentProject();
    ASSERT_TRUE(waitFor([&] { return browser() && browser()->welcome(); }));
    QTest::mouseClick(browser()->welcome()->addSampleButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tile("sample-beta1") && tile("sample-beta1")->isVisible(); }));
    // Before it is ever opened, its tile shows the block.
    Shades added;
    EXPECT_TRUE(waitFor([&] {
        added = shadesOf(tile("sample-beta1")->grab().toImage());
        return added.body > 0.1;
    })) << "the new tile shows " << added.body * 100 << " % of block";
    QTest::mouseClick(tile("sample-beta1"), Qt::LeftButton, {}, QPoint(100, 75));
    QTest::mouseClick(tile("sample-beta1"), Qt::LeftButton, {}, QPoint(100, 75));
    ASSERT_TRUE(waitFor([&] { return !control.isProjectPickerPresented() && documentCounts().bodies == 1u; }));
    view = morvel->window().findChild<QOpenGLWidget*>();
    ASSERT_NE(view, nullptr);

    // Framed: the block fills much of the view; shaded: grey, hardly any of it black.
    Shades seen;
    EXPECT_TRUE(waitFor([&] {
        seen = shadesOf(view->grabFramebuffer());
        return seen.body > 0.15;
    })) << "the block covers " << seen.body * 100 << " % of the view";
    EXPECT_LT(seen.black, 0.03) << seen.black * 100 << " % of the view is black";
    keep(view->grabFramebuffer(), "sample-opened.png");

    const QString thumbnail = control.currentProject().path + "/thumbnail.png";
    control.closeCurrentProject();
    ASSERT_TRUE(waitFor([&] { return tile("sample-beta1") && tile("sample-beta1")->isVisible(); }));
    Shades shown;
    EXPECT_TRUE(waitFor([&] {
        shown = shadesOf(tile("sample-beta1")->grab().toImage());
        return shown.body > 0.1;
    })) << "the tile shows " << shown.body * 100 << " % of block";
    EXPECT_LT(shadesOf(QImage(thumbnail)).black, 0.03);
    keep(tile("sample-beta1")->grab().toImage(), "sample-tile.png");
}

TEST_F(SampleRoad, QuittingWithAProjectOpenWritesItsThumbnailAndKeepsItsView) {
    auto& control = morvel->control();
    zp::Engine::shared().renameCurrentProject("Kept");  // an untouched untitled project would go at its close
    const QString folder = control.currentProject().path;
    spin(300);
    // The thumbnail of the first frame goes: only the quit can write it again.
    QFile::remove(folder + "/thumbnail.png");
    ASSERT_FALSE(QFileInfo::exists(folder + "/thumbnail.png"));

    morvel.reset();
    engine.resetBridge();
    EXPECT_TRUE(QFileInfo::exists(folder + "/thumbnail.png"));
    EXPECT_FALSE(QImage(folder + "/thumbnail.png").isNull());
    SqliteFile file(std::filesystem::path(folder.toStdString()) / "database");
    EXPECT_EQ(file.value("SELECT count(*) FROM property WHERE id = 'propertyCurrentView';"), "1");
}

}  // namespace
