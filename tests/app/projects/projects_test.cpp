// The project list: which folders are projects, their names and dates, the
// printed lines of unreadable property files, and the display order.
#include "app/projects/documentproperty.h"
#include "app/projects/projectdate.h"
#include "app/projects/projects.h"
#include "tests/app/projects/storefixture.h"
#include "tests/support/debuglog.h"
#include "tests/support/withoutreadoverride.h"

#include <QDir>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace {

using morvel::test::StoreFixture;

class ProjectListTest : public StoreFixture {};

QStringList ids(std::vector<Project> const& projects) {
    QStringList list;
    for (auto const& p : projects) list << p.id;
    return list;
}

// The program names project folders by its ids, duplicates by upper-case ids, and
// the sample by its own name; any other folder in the store is not a project.
TEST_F(ProjectListTest, ListsProjectFoldersNewestFirstWithUndatedOnesLast) {
    const QString old = "0123456789abcdef", copy = "ABCDEF0123456789ABCDEF0123456789",
                  middle = "fedcba98765432100123456789abcdef";
    addProject(old, "Old", 7200);
    addProject(copy, "New", 60);
    addFolder("sample-beta1", R"({"name":"No database"})", std::nullopt);
    addProject(middle, "Middle", 3600);
    write(store + "/plain-file", "x");
    for (QString other : {".hidden", "abc", "NotAnId", "Mein Projekt ü 日本", "0123456789ABCDEF",
                          "0123456789abcdef0123456789abcdef0"})
        addProject(other, "Not a project", 10);
    QFile::link(store + "/" + old, store + "/" + "aaaaaaaaaaaaaaaa");
    // A project folder whose database, or any other member, is a link is no project either.
    const QString outside = store + "/../outside.db";
    write(outside, "SQLite format 3");
    int linkedProjects = 0;
    for (QString member : {"database", "thumbnail.png", "notes.txt"}) {
        const QString linked = QStringLiteral("bbbbbbbbbbbbbbbb") + QString::number(++linkedProjects);
        addProject(linked, "Linked", 30);
        QFile::remove(store + "/" + linked + "/" + member);
        QFile::link(outside, store + "/" + linked + "/" + member);
    }

    Projects projects;
    EXPECT_EQ(projects.projects().size(), 4u);
    const auto shown = sortedNewestFirst(projects.projects());
    EXPECT_EQ(ids(shown), (QStringList{copy, middle, old, "sample-beta1"}));
    EXPECT_EQ(shown.back().date, referenceDate());
    EXPECT_EQ(referenceDate().toString(Qt::ISODate), "2001-01-01T00:00:00Z");
    EXPECT_EQ(shown.front().name, "New");
    for (auto const& p : shown) {
        EXPECT_EQ(p.path, store + "/" + p.id);
        EXPECT_EQ(p.thumbnailURL, std::optional<QString>(p.path + "/thumbnail.png")) << "set with no picture there";
    }
}

TEST_F(ProjectListTest, EqualDatesKeepTheListingOrder) {
    std::vector<Project> list;
    const QDateTime same = QDateTime::currentDateTimeUtc();
    for (QString id : {"c", "a", "b"}) list.push_back(Project{{}, {}, id, std::nullopt, same});
    list.push_back(Project{{}, {}, "newer", std::nullopt, same.addSecs(1)});
    EXPECT_EQ(ids(sortedNewestFirst(list)), (QStringList{"newer", "c", "a", "b"}));
}

TEST_F(ProjectListTest, AMissingOrUnreadableStoreGivesAnEmptyList) {
    addProject("0123456789abcdef", "P");
    Projects projects;
    ASSERT_EQ(projects.projects().size(), 1u);
    QDir(store).removeRecursively();
    projects.reload();
    EXPECT_TRUE(projects.projects().empty());
    // A file where the folder should be cannot be listed either.
    write(store, "not a folder");
    projects.reload();
    EXPECT_TRUE(projects.projects().empty());
}

// A project folder the program may not read is listed as such rather than dropped, so
// that it does not vanish from the browser without a word, and is listed with its name
// again once it may be read. Nothing in it is read meanwhile.
// Neither listed nor entered (000), or listed but not entered (0400): no member can be
// read, even when the listing shows none.
TEST_F(ProjectListTest, AFolderThatMayNotBeReadIsListedAsSuchAndAgainOnceReadable) {
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    struct Case {
        const char* id;
        QFileDevice::Permissions rights;
        bool empty;
    };
    const Case cases[] = {
        {"0123456789abcdef", QFileDevice::Permissions(), false},
        {"0123456789abcde0", QFileDevice::ReadOwner, false},
        {"0123456789abcde1", QFileDevice::ReadOwner, true},
    };
    const QString openId = "fedcba9876543210";
    addProject(openId, "Open", 30);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.id);
        const QString lockedId = c.id;
        const QString locked =
            c.empty ? addFolder(lockedId, QByteArray(), std::nullopt) : addProject(lockedId, "Locked", 60);
        ASSERT_TRUE(QFile::setPermissions(locked, c.rights));
        struct Restore {
            QString folder;
            QFileDevice::Permissions all;
            ~Restore() { QFile::setPermissions(folder, all); }
        } restore{locked, all};
        std::optional<zp::test::WithoutReadOverride> asAnyUser(std::in_place);

        zp::test::CapturedDiagnostics diagnostics("app");
        Projects projects;
        EXPECT_EQ(diagnostics.text(), "") << "no property file was read";
        ASSERT_EQ(projects.projects().size(), 2u);
        const auto unreadable = projects.find(lockedId);
        ASSERT_TRUE(unreadable);
        EXPECT_TRUE(unreadable->unreadable);
        EXPECT_EQ(unreadable->path, locked);
        EXPECT_EQ(unreadable->name, "");
        EXPECT_FALSE(unreadable->thumbnailURL);
        EXPECT_EQ(ids(sortedNewestFirst(projects.projects())), (QStringList{openId, lockedId}));
        EXPECT_EQ(unreadableProjectText(*unreadable), "Morvel may not read the project folder " + locked + ".");
        EXPECT_FALSE(projects.find(openId)->unreadable);

        ASSERT_TRUE(QFile::setPermissions(locked, all));
        projects.reload();
        ASSERT_TRUE(projects.find(lockedId));
        EXPECT_FALSE(projects.find(lockedId)->unreadable);
        EXPECT_EQ(projects.find(lockedId)->name, c.empty ? "Untitled" : "Locked");
        asAnyUser.reset();
        ASSERT_TRUE(QDir(locked).removeRecursively());
    }
}

TEST_F(ProjectListTest, UnreadablePropertyFilesNameTheProjectUntitledWithOneLine) {
    struct Case {
        QByteArray content;  // null: no file
        QString expectedName;
        std::string expectedLine;
    };
    const std::string decode = "DocumentProperty.decode error for property.json: ";
    // A file longer than a property file may be is not read on, however sound its JSON:
    // one such project must not cost the whole list its time and memory.
    const QByteArray tooLong = "{\"name\":\"" + QByteArray(16384, 'A') + "\"}";
    const QByteArray longName = "{\"name\":\"" + QString(300, u'é').toUtf8() + "\"}";
    const Case cases[] = {
        {tooLong, "Untitled", "DocumentProperty.read error for "},
        {longName, QString(255, u'é'), ""},
        {QByteArray(), "Untitled", "DocumentProperty.read error for "},
        {"not json", "Untitled", decode},
        {R"({"name":null})", "Untitled", decode},
        {R"({"other":"x"})", "Untitled", decode},
        {R"(["name"])", "Untitled", decode},
        {R"({"name":"","more":1})", "", ""},
        {R"({"name":"Bracket <b>2</b> ü"})", "Bracket <b>2</b> ü", ""},
    };
    for (auto const& c : cases) {
        const QString folder = addFolder("case", c.content);
        if (c.content.isNull()) QFile::remove(folder + "/property.json");
        zp::test::CapturedDiagnostics diagnostics("app");
        const Project project = projectFromFolder(folder);
        const std::string printed = diagnostics.text();
        EXPECT_EQ(project.name, c.expectedName) << c.content.constData();
        if (c.expectedLine.empty()) {
            EXPECT_EQ(printed, "") << c.content.constData();
        } else {
            EXPECT_EQ(printed.rfind(c.expectedLine, 0), 0u) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        }
        if (c.content.isNull()) {
            EXPECT_NE(printed.find((folder + "/property.json: ").toStdString()), std::string::npos) << printed;
        }
        QDir(folder).removeRecursively();
    }
}

TEST(DocumentPropertyEncoding, WritesTheOneKeyCompactly) {
    EXPECT_EQ(DocumentProperty{"Part \"7\" / ü"}.encode(), QByteArray("{\"name\":\"Part \\\"7\\\" / ü\"}"));
    // A name is written no longer than it is read.
    EXPECT_EQ(DocumentProperty{QString(300, u'日')}.encode(), "{\"name\":\"" + QString(255, u'日').toUtf8() + "\"}");
}

TEST(ProjectDate, RelativeUnderADayElseShortDateAndTime) {
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    struct Case {
        qint64 secondsAgo;
        QString text;
    };
    const Case cases[] = {
        {30, "1 minute ago"}, {-3600, "1 minute ago"}, {0, "1 minute ago"}, {59, "1 minute ago"},
        {60, "1 minute ago"}, {150, "2 minutes ago"}, {3599, "59 minutes ago"}, {3600, "1 hour ago"},
        {5 * 3600 + 100, "5 hours ago"}, {86399, "23 hours ago"},
    };
    for (auto const& c : cases) EXPECT_EQ(projectDateText(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
    const QDateTime twoDays = now.addDays(-2);
    EXPECT_EQ(projectDateText(twoDays, now), QLocale().toString(twoDays.toLocalTime(), QLocale::ShortFormat));
    EXPECT_EQ(projectDateText(referenceDate(), now),
              QLocale().toString(referenceDate().toLocalTime(), QLocale::ShortFormat));
}

}  // namespace
