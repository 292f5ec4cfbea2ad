// Dropped files: the first one only, copied to a fresh folder that goes away after the import.
#include "app/shell/dropimport.h"
#include "tests/support/withoutreadoverride.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

namespace {

// Packs the paths, in the given order, into drop data as local file URLs. The caller owns the
// returned object, so each test puts it in a unique_ptr at once.
QMimeData* urls(QStringList const& paths) {
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (auto const& p : paths) list << QUrl::fromLocalFile(p);
    data->setUrls(list);
    return data;
}

// Runs the event loop in slices of up to 10 ms until the condition holds or 20 seconds have
// passed, since the import reports back through a later callback. The condition is asked once more
// at the end, so the result is its state on return and not merely whether time ran out.
bool waitUntil(std::function<bool()> done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Source files in a temporary folder that is removed with the struct. Each file holds its own name
// as content and is closed when make returns, so it is complete before it is dropped.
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
    // The completion is kept instead of being called in the callback, so the copy's folder still
    // exists while the test looks at it.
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
    // Finishing removes the copy's folder only; the user's own file must stay.
    EXPECT_TRUE(QFile::exists(stl));
}

// Others on the machine can neither list the folder nor read the copy, whatever the
// original's rights; it lives in the user's cache folder, not the shared /tmp.
TEST(DropImport, TheCopyIsPrivateToTheUser) {
    Files files;
    const QString stl = files.make("scan.stl");
    // The original is readable by group and others, so a copy that merely took over its rights
    // would fail the checks below.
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
    // The added slash keeps a sibling folder whose name merely begins like the cache folder's from
    // matching.
    EXPECT_TRUE(imported.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/"))
        << imported.toStdString();
    finish();
    EXPECT_FALSE(QFileInfo::exists(copy.absolutePath()));
}

TEST(DropImport, TwoDropsUseTwoFolders) {
    Files files;
    const QString x = files.make("part.x_t");
    QStringList imported;
    // Neither completion is called, so the first drop's folder is not released before the second
    // import has its own.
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
    // The three refusals differ: a local file of an unknown kind, a known ending on a web address,
    // and plain text that only looks like a file name.
    for (QMimeData* data : {text.get(), web.get(), none.get()}) {
        EXPECT_FALSE(droppedFile(data));
        EXPECT_FALSE(importDroppedFile(data, [](QString const&, std::function<void()>) { FAIL(); }));
    }
    // The ending is matched whatever its case, as with a.STL above.
    std::unique_ptr<QMimeData> project(urls({files.make("Project.MVL")}));
    EXPECT_TRUE(droppedFile(project.get()));
}

// Nothing is copied from what is no regular file or may not be read, and the copying
// thread never waits on a pipe: the import gets the dropped path itself and tells why.
TEST(DropImport, WhatIsNoFileOrMayNotBeReadIsHandedOnUncopied) {
    Files files;
    const QString fifo = files.folder.filePath("pipe.stl");
    // Opening a pipe for reading normally blocks until a writer comes, and none comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = files.folder.filePath("folder.step");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString zeros = files.folder.filePath("zeros.mvl");
    // The link has a known ending but leads to a device that never reports an end, so copying it
    // would not finish.
    ASSERT_TRUE(QFile::link("/dev/zero", zeros));
    const QString locked = files.make("locked.x_t");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const zp::test::WithoutReadOverride asAnyUser;
    for (QString const& path : {files.folder.filePath("gone.stl"), fifo, folder, zeros, locked}) {
        SCOPED_TRACE(path.toStdString());
        std::unique_ptr<QMimeData> data(urls({path}));
        // An optional tells a callback that has not come yet from one that handed over an empty
        // path.
        std::optional<QString> imported;
        ASSERT_TRUE(importDroppedFile(data.get(), [&](QString const& handed, std::function<void()> completion) {
            imported = handed;
            completion();
        }));
        ASSERT_TRUE(waitUntil([&] { return imported.has_value(); }));
        EXPECT_EQ(*imported, path);
    }
}

}  // namespace
