// The system save panel: where it starts each time it opens, whatever the user did
// in it the time before, and with the proposed name in that folder.
#include "app/projects/filepanels.h"
#include "tests/support/privatehome.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class SavePanelTest : public ::testing::Test {
protected:
    // The program runs from a folder of its own, as when started from a launcher.
    SavePanelTest() { QDir::setCurrent(folder("work")); }
    ~SavePanelTest() override { QDir::setCurrent(before); }

    // Opens the panel and answers its folder and proposed file; the panel stays open.
    QFileDialog* open() {
        panel(&window, SavePanelRequest{QStringLiteral("Gear"), QStringLiteral("STL (*.stl)"), QStringLiteral("stl")},
              [this](std::optional<QString> const& path) { answers.push_back(path); });
        QFileDialog* shown = nullptr;
        for (auto* dialog : window.findChildren<QFileDialog*>(QStringLiteral("savePanel")))
            if (dialog->isVisible()) shown = dialog;
        return shown;
    }
    static void close(QFileDialog* dialog) {
        dialog->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString folder(const char* name) {
        const QString path = QString::fromStdString((home.path() / name).string());
        QDir().mkpath(path);
        return path;
    }

    zp::test::PrivateHome home;
    const QString before = QDir::currentPath();
    QWidget window;
    SavePanel panel = systemSavePanel();
    std::vector<std::optional<QString>> answers;
};

TEST_F(SavePanelTest, StartsInDocumentsThenInTheFolderLastSavedInto) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    const QString elsewhere = folder("elsewhere");
    const QString saved = folder("saved");
    window.show();

    // The panel is left after browsing elsewhere: nothing was saved, the next one starts in Documents again.
    QFileDialog* first = open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->directory().absolutePath(), documents);
    first->setDirectory(elsewhere);
    first->reject();
    close(first);
    QFileDialog* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->directory().absolutePath(), documents);
    EXPECT_EQ(QFileInfo(second->selectedFiles().value(0)).absoluteFilePath(), QDir(documents).filePath("Gear.stl"));

    // A file saved into a folder: every later panel starts there.
    second->setDirectory(saved);
    second->selectFile(QDir(saved).filePath("Gear.stl"));
    QMetaObject::invokeMethod(second, "accept");  // as the Save button does
    close(second);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], QDir(saved).filePath("Gear.stl"));
    for (int opening = 0; opening < 2; ++opening) {
        QFileDialog* later = open();
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->directory().absolutePath(), saved) << "opening " << opening;
        EXPECT_EQ(QFileInfo(later->selectedFiles().value(0)).absoluteFilePath(), QDir(saved).filePath("Gear.stl"));
        later->setDirectory(elsewhere);
        later->reject();
        close(later);
    }
}

}  // namespace
