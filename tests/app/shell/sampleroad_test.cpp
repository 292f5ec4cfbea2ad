// The sample project as a new user meets it, on the real engine and GL view: added
// from the welcome panel with its block in its tile, opened, the block framed and shaded
// like a body modelled in the window, and its tile showing it afterwards. And a project's thumbnail written
// when the program quits with the project open, as the back button writes it. And the sample on a
// store whose writes fail and then succeed again: what the store holds and its thumbnail agree.
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/projectsgrid.h"
#include "app/projects/projecttile.h"
#include "app/projects/welcomeview.h"
#include "app/shell/appsidebar.h"
#include "app/shell/mainwindow.h"
#include "tests/support/faultyvfs.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/windowroadfixture.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QWindow>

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
    // Adds the sample from the welcome panel, the project of the fixture gone first; one
    // an earlier case of the program added is taken as it is.
    void addSample() {
        morvel->control().closeCurrentProject();
        ASSERT_TRUE(waitFor([&] { return browser() && (browser()->welcome() || tile("sample-beta1")); }));
        if (!tile("sample-beta1")) QTest::mouseClick(browser()->welcome()->addSampleButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return tile("sample-beta1") && tile("sample-beta1")->isVisible(); }));
    }
    void openSample() {
        QTest::mouseClick(tile("sample-beta1"), Qt::LeftButton, {}, QPoint(100, 75));
        QTest::mouseClick(tile("sample-beta1"), Qt::LeftButton, {}, QPoint(100, 75));
        ASSERT_TRUE(waitFor([&] { return !morvel->control().isProjectPickerPresented() && documentCounts().bodies == 1u; }));
    }
    void closeSample() {
        morvel->control().closeCurrentProject();
        ASSERT_TRUE(waitFor([&] { return tile("sample-beta1") && tile("sample-beta1")->isVisible(); }));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(morvel->window().windowHandle(), key, modifiers);
        spin(100);
    }
    // The body picked in the element list and deleted by its key.
    void deleteTheBody() {
        // The project's own list: one of a project closed before may still be on its way out.
        AppSideBar* sidebar = nullptr;
        AppSideBar::Item body;
        ASSERT_TRUE(waitFor([&] {
            for (auto* list : morvel->window().findChildren<AppSideBar*>())
                if (list->isVisible())
                    for (AppSideBar::Item const& entry : list->items())
                        if (entry->name() == QStringLiteral("Body 1")) sidebar = list, body = entry;
            return body != nullptr;
        })) << "the element list shows the body";
        const QRect row = sidebar->rowRect(body->zephanId());
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, QPoint(row.left() + row.width() / 3, row.center().y()));
        spin(100);
        press(Qt::Key_Delete);
        ASSERT_TRUE(waitFor([&] { return documentCounts().bodies == 0u; }));
    }
    static std::string storedBodies(QString const& folder) {
        SqliteFile file(std::filesystem::path(folder.toStdString()) / "database");
        return file.value("SELECT count(*) FROM geometry WHERE id LIKE '6:%';");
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

// A full disk, then room again. A delete that could not be written is told and the file
// keeps the body; closing then takes no picture of a view the file does not hold and says
// which changes were lost; the next opening draws the stored body. Undoing a failed delete
// gives back what the file holds, and the message goes; a delete once there is room is
// stored, and the thumbnail then shows what the file holds.
TEST_F(SampleRoad, AStoreWhoseWritesFailThenSucceedCatchesUpAndItsThumbnailShowsWhatItHolds) {
    zp::test::FaultyVfs disk;
    auto& control = morvel->control();
    ASSERT_NO_FATAL_FAILURE(addSample());
    ASSERT_NO_FATAL_FAILURE(openSample());
    const QString folder = control.currentProject().path;
    const QString thumbnail = folder + "/thumbnail.png";
    const QString saveFailure = QStringLiteral("Changes could not be saved");

    disk.failAt(zp::test::FaultyVfs::Operation::Write, 1, true);
    ASSERT_NO_FATAL_FAILURE(deleteTheBody());
    EXPECT_EQ(control.uiErrorMessage(), saveFailure);
    EXPECT_EQ(storedBodies(folder), "1");
    ASSERT_NO_FATAL_FAILURE(closeSample());
    EXPECT_EQ(storedBodies(folder), "1");
    EXPECT_FALSE(QFileInfo::exists(thumbnail)) << "a picture of the body deleted only on screen";
    ASSERT_TRUE(control.filesErrorMessage());
    EXPECT_EQ(control.filesErrorMessage()->title, saveFailure);
    EXPECT_EQ(control.filesErrorMessage()->description.toStdString(),
              "The last changes to \u201cSample Block\u201d could not be saved: " +
                  std::make_error_code(std::errc::no_space_on_device).message());
    control.setFilesErrorMessage(std::nullopt);

    ASSERT_NO_FATAL_FAILURE(openSample());
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(thumbnail); })) << "the opening draws what is stored";
    ASSERT_NO_FATAL_FAILURE(deleteTheBody());
    EXPECT_EQ(control.uiErrorMessage(), saveFailure);
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return documentCounts().bodies == 1u; }));
    EXPECT_EQ(control.uiErrorMessage(), std::nullopt) << "the file holds what the window shows";

    disk.clear();  // room again
    ASSERT_NO_FATAL_FAILURE(deleteTheBody());
    EXPECT_EQ(storedBodies(folder), "0");
    EXPECT_EQ(control.uiErrorMessage(), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(closeSample());
    EXPECT_FALSE(control.filesErrorMessage());
    // Written off the main thread's way after the close, over the one of the opening.
    double block = 1;
    EXPECT_TRUE(waitFor([&] {
        const QImage written(thumbnail);
        block = written.isNull() ? 1 : shadesOf(written).body;
        return block < 0.01;
    })) << "the thumbnail shows " << block * 100 << " % of block, and the file holds none";
}

}  // namespace
