// Dropped files: the first one only, copied to a fresh folder that goes away after the import.
#include "app/shell/dropimport.h"
#include "tests/support/capturedoutput.h"
#include "tests/support/debuglog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QMimeData* urls(QStringList const& paths) {
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (auto const& p : paths) list << QUrl::fromLocalFile(p);
    data->setUrls(list);
    return data;
}

bool waitUntil(std::function<bool()> done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct Files {
    QTemporaryDir folder;
    QString make(QString const& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(name.toUtf8());
        return path;
    }
};

TEST(DropImport, OnlyTheFirstFileOfAKnownKindIsCopiedAndItsFolderRemoved) {
    Files files;
    const QString stl = files.make("a.STL"), step = files.make("b.step");
    std::unique_ptr<QMimeData> data(urls({stl, step}));
    QStringList imported;
    std::function<void()> finish;
    ASSERT_TRUE(importDroppedFile(data.get(), [&](QString const& path, std::function<void()> completion) {
        imported << path;
        EXPECT_TRUE(QFile::exists(path));
        finish = completion;
    }));
    ASSERT_TRUE(waitUntil([&] { return imported.size() == 1; }));
    EXPECT_EQ(QFileInfo(imported[0]).fileName(), "a.STL");
    EXPECT_NE(QFileInfo(imported[0]).absolutePath(), files.folder.path());
    const QString copyFolder = QFileInfo(imported[0]).absolutePath();
    EXPECT_TRUE(QDir(copyFolder).exists());
    finish();
    EXPECT_FALSE(QDir(copyFolder).exists());
    EXPECT_TRUE(QFile::exists(stl));
}

// Others on the machine can neither list the folder nor read the copy, whatever the
// original's rights; it lives in the user's cache folder, not the shared /tmp.
TEST(DropImport, TheCopyIsPrivateToTheUser) {
    Files files;
    const QString stl = files.make("scan.stl");
    QFile::setPermissions(stl, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther);
    std::unique_ptr<QMimeData> data(urls({stl}));
    QString imported;
    std::function<void()> finish;
    ASSERT_TRUE(importDroppedFile(data.get(), [&](QString const& path, std::function<void()> completion) {
        imported = path;
        finish = completion;
    }));
    ASSERT_TRUE(waitUntil([&] { return !imported.isEmpty(); }));
    const QFileInfo copy(imported);
    // The user's own rights, nothing for group and others: 0600 and 0700.
    EXPECT_EQ(int(copy.permissions() & 0x0777), 0x0600);
    const QFileInfo folder(copy.absolutePath());
    EXPECT_EQ(int(folder.permissions() & 0x0777), 0x0700);
    EXPECT_TRUE(imported.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/"))
        << imported.toStdString();
    finish();
    EXPECT_FALSE(QFileInfo::exists(copy.absolutePath()));
}

TEST(DropImport, TwoDropsUseTwoFolders) {
    Files files;
    const QString x = files.make("part.x_t");
    QStringList imported;
    auto import = [&](QString const& path, std::function<void()>) { imported << path; };
    std::unique_ptr<QMimeData> first(urls({x})), second(urls({x}));
    ASSERT_TRUE(importDroppedFile(first.get(), import));
    ASSERT_TRUE(importDroppedFile(second.get(), import));
    ASSERT_TRUE(waitUntil([&] { return imported.size() == 2; }));
    EXPECT_NE(QFileInfo(imported[0]).absolutePath(), QFileInfo(imported[1]).absolutePath());
}

TEST(DropImport, OtherDropsAreRefused) {
    Files files;
    std::unique_ptr<QMimeData> text(urls({files.make("notes.txt")}));
    std::unique_ptr<QMimeData> web(new QMimeData);
    web->setUrls({QUrl("https://example.com/a.stl")});
    std::unique_ptr<QMimeData> none(new QMimeData);
    none->setText("a.stl");
    for (QMimeData* data : {text.get(), web.get(), none.get()}) {
        EXPECT_FALSE(droppedFile(data));
        EXPECT_FALSE(importDroppedFile(data, [](QString const&, std::function<void()>) { FAIL(); }));
    }
    std::unique_ptr<QMimeData> project(urls({files.make("Project.MVL")}));
    EXPECT_TRUE(droppedFile(project.get()));
}

TEST(DropImport, AnUnreadableFileImportsNothing) {
    std::unique_ptr<QMimeData> gone(urls({"/nonexistent/folder/a.stl"}));
    bool called = false;
    const zp::test::DebugLog debugLog("app");
    std::optional<zp::test::CapturedOutput> printed(std::in_place, STDERR_FILENO);
    const bool started =
        importDroppedFile(gone.get(), [&](QString const&, std::function<void()>) { called = true; });
    // The copy runs on a thread of its own: its printed failure is what shows.
    const bool reported = started && waitUntil([&] { return printed->contains("Drop copy to temporary file failed: "); });
    printed.reset();
    ASSERT_TRUE(started);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(called);
}

}  // namespace
