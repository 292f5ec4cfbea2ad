// The system save and open panels: where they start each time they open, whatever
// the user did in them the time before, always in a folder that exists, with the
// proposed name in that folder; and a save into a folder that is gone stays in the panel.
#include "app/projects/filepanels.h"
#include "tests/support/privatehome.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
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
    QFileDialog* open(QString const& name = QStringLiteral("Gear")) {
        panel(&window, SavePanelRequest{name, QStringLiteral("STL (*.stl)"), QStringLiteral("stl")},
              [this](std::optional<QString> const& path) { answers.push_back(path); });
        return shown("savePanel");
    }
    QFileDialog* openForReading() {
        openPanel(&window, {QStringLiteral("STL (*.stl)")},
                  [this](std::optional<QString> const& path) { answers.push_back(path); });
        return shown("openPanel");
    }
    QFileDialog* shown(const char* name) {
        QFileDialog* found = nullptr;
        for (auto* dialog : window.findChildren<QFileDialog*>(QString::fromLatin1(name)))
            if (dialog->isVisible()) found = dialog;
        return found;
    }
    // Chooses the file and presses the panel's default button.
    static void choose(QFileDialog* dialog, QString const& file) {
        dialog->setDirectory(QFileInfo(file).absolutePath());
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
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
    OpenPanel openPanel = systemOpenPanel();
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

// A fresh account often has no Documents folder: the panels start in the home
// folder then, and in the folder last used only while it is there.
TEST_F(SavePanelTest, StartInAFolderThatExists) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString homeFolder = QDir::homePath();
    window.show();
    struct Row {
        const char* what;
        bool documentsExist;
        bool lastFolderRemains;
        QString expected;
    };
    const QString used = QDir(homeFolder).filePath("parts");
    const Row rows[] = {
        {"no Documents folder", false, false, homeFolder},
        {"a Documents folder", true, false, documents},
        {"the folder last used", false, true, used},
        {"the folder last used, gone, and no Documents folder", false, false, homeFolder},
    };
    for (bool saving : {true, false}) {
        SavePanel freshSave = systemSavePanel();
        OpenPanel freshOpen = systemOpenPanel();
        panel = freshSave;
        openPanel = freshOpen;
        for (Row const& row : rows) {
            SCOPED_TRACE(std::string(saving ? "save: " : "open: ") + row.what);
            QDir(documents).removeRecursively();
            if (row.documentsExist) QDir().mkpath(documents);
            if (row.lastFolderRemains) {
                // A file is saved into that folder, or opened from it, first.
                QDir(used).removeRecursively();
                QDir().mkpath(used);
                if (!saving) QFile(QDir(used).filePath("Gear.stl")).open(QIODevice::WriteOnly);
                QFileDialog* first = saving ? open() : openForReading();
                ASSERT_NE(first, nullptr);
                choose(first, QDir(used).filePath("Gear.stl"));
                close(first);
            } else {
                QDir(used).removeRecursively();
            }
            QFileDialog* dialog = saving ? open() : openForReading();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->directory().absolutePath().toStdString(), row.expected.toStdString());
            EXPECT_TRUE(QFileInfo(dialog->directory().absolutePath()).isDir());
            if (saving) {
                EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).absoluteFilePath().toStdString(),
                          QDir(row.expected).filePath("Gear.stl").toStdString());
            }
            dialog->reject();
            close(dialog);
        }
    }
}

// The proposed name is the project's, which anyone may have set: it stays one file
// name in the panel's own folder, and shows its extension where it is.
TEST_F(SavePanelTest, TheProposedNameIsOneFileInThePanelsFolder) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    folder("outside");
    window.show();
    struct Row {
        QString name;
        QString file;
    };
    const Row rows[] = {
        {"../outside/pwn", ".._outside_pwn.stl"},
        {"/etc/passwd", "_etc_passwd.stl"},
        {"a\\b", "a_b.stl"},
        {QString("line\nbreak\ttab") + QChar(0x2028) + QChar(0x7F), "line_break_tab__.stl"},
        {QString("Part") + QChar(0x202E) + "lts.exe", "Partlts.exe.stl"},
        {QString("Part") + QChar(0x200F) + QChar(0x2067) + "x" + QChar(0x2069) + QChar(0x061C), "Partx.stl"},
        {"Gear ü 日本", "Gear ü 日本.stl"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        QFileDialog* dialog = open(row.name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), documents.toStdString());
        const QFileInfo proposed(dialog->selectedFiles().value(0));
        EXPECT_EQ(proposed.absolutePath().toStdString(), documents.toStdString());
        EXPECT_EQ(proposed.fileName().toStdString(), row.file.toStdString());
        dialog->reject();
        close(dialog);
    }
}

TEST_F(SavePanelTest, ASaveIntoAFolderThatIsGoneStaysInThePanel) {
    window.show();
    const QString gone = folder("gone");
    QFileDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(gone);
    dialog->selectFile(QDir(gone).filePath("Gear.stl"));
    QDir(gone).removeRecursively();
    QMetaObject::invokeMethod(dialog, "accept");
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible()) << "the panel took a place that cannot be written";
    EXPECT_TRUE(answers.empty());
    QMessageBox* said = dialog->findChild<QMessageBox*>();
    ASSERT_NE(said, nullptr) << "the user is told why";
    EXPECT_TRUE(said->text().contains(gone)) << said->text().toStdString();
    said->accept();

    // A folder that exists is taken.
    const QString kept = folder("kept");
    choose(dialog, QDir(kept).filePath("Gear.stl"));
    close(dialog);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], QDir(kept).filePath("Gear.stl"));
}

}  // namespace
