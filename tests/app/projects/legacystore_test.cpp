// The store's move out of the user's Documents: whole and by one rename, only when
// the old place holds projects and nothing is in the way at the new one, once.
#include "app/projects/legacystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs moveLegacyProjectStore on real folders under a temporary home and checks both places on
// disk afterwards. Each test fills the old store, puts something extra at the old or the new
// place, then asks for the move. A move that happens returns its from and to paths; a refused one
// returns nothing and must leave the old store as it was.
class LegacyStoreTest : public ::testing::Test {
protected:
    // The parent folders are made first because QFile does not create them. A failed ASSERT_TRUE
    // leaves only this helper, so the calling test is marked failed but runs on.
    static void write(QString const& path, QByteArray const& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    // The marker keeps a file that cannot be opened distinct from an empty one.
    static QByteArray read(QString const& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // An old store with one project, its defaults and the feed's cache.
    void oldStore() {
        write(legacy + "/documents/0123456789abcdef/property.json", R"({"name":"Bracket"})");
        write(legacy + "/documents/0123456789abcdef/database", "db");
        write(legacy + "/defaults.json", R"({"current_document_id":"0123456789abcdef"})");
        write(legacy + "/appfeed.json", "feed");
    }

    // Must stay declared before legacy and root, whose initialisers call it.
    QTemporaryDir home;
    QString legacy = home.filePath("Documents");
    QString root = home.filePath("data/Morvel/Morvel");
};

TEST_F(LegacyStoreTest, AStoreOfProjectsMovesWholeOnceWithItsFiles) {
    oldStore();
    write(legacy + "/letter.odt", "the user's own file");
    const auto moved = moveLegacyProjectStore(legacy, root);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->from, legacy + "/documents");
    EXPECT_EQ(moved->to, root + "/documents");
    EXPECT_EQ(read(root + "/documents/0123456789abcdef/database"), "db");
    EXPECT_EQ(read(root + "/defaults.json"), R"({"current_document_id":"0123456789abcdef"})");
    EXPECT_EQ(read(root + "/appfeed.json"), "feed");
    EXPECT_EQ(QDir(legacy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"letter.odt"});
    const QString note = storeMoveNote(*moved);
    EXPECT_NE(note.indexOf(moved->from), -1) << note.toStdString();
    // indexOf gives -1 for absent text, so lying after the old path also proves that the new path
    // is in the note.
    EXPECT_GT(note.indexOf(moved->to), note.indexOf(moved->from)) << note.toStdString();
    EXPECT_FALSE(moveLegacyProjectStore(legacy, root)) << "said once: nothing is left to move";
}

TEST_F(LegacyStoreTest, NothingMovesWhenSomethingIsInTheWayOrNoProjectIsThere) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool moves;
    };
    const Case cases[] = {
        {"an empty new store is not in the way", [this] { QDir().mkpath(root + "/documents"); },
         true},
        {"a new store with a project is",
         [this] { write(root + "/documents/fedcba9876543210/database", "new"); }, false},
        {"a file where the new store goes is",
         [this] { write(root + "/documents", "a file"); }, false},
        {"a folder of other things holds no project",
         [this] {
             // Neither folder counts: "abc" has a property file but no id for a name, and the
             // other has an id but neither property file nor database.
             QDir(legacy + "/documents").removeRecursively();
             write(legacy + "/documents/abc/property.json", R"({"name":"x"})");
             write(legacy + "/documents/0123456789abcdef/notes.txt", "x");
         },
         false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives through the whole loop, so each case rebuilds the home; otherwise the
        // store moved by the first case would block the next.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        oldStore();
        c.arrange();
        // Listed after arrange, since the last case replaces the old store's content.
        const QStringList before = QDir(legacy + "/documents").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(moveLegacyProjectStore(legacy, root).has_value(), c.moves);
        if (!c.moves) {
            EXPECT_EQ(QDir(legacy + "/documents").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
            EXPECT_TRUE(QFile::exists(legacy + "/defaults.json"));
        }
    }
}

TEST_F(LegacyStoreTest, TheNewPlacesOwnDefaultsAreKept) {
    oldStore();
    // Unlike a project or a file at the new documents path, existing defaults do not stop the
    // move.
    write(root + "/defaults.json", R"({"current_document_id":null})");
    ASSERT_TRUE(moveLegacyProjectStore(legacy, root));
    EXPECT_EQ(read(root + "/defaults.json"), R"({"current_document_id":null})");
    EXPECT_TRUE(QFile::exists(legacy + "/defaults.json")) << "left where it was, not lost";
}

}  // namespace
