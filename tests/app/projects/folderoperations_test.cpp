// The browser's folder operations on a real store through the real engine: the
// name of a copy, Duplicate, Move to Bin into the user's Trash, and the sample.
#include "app/projects/duplicatename.h"
#include "app/projects/folderoperations.h"
#include "app/projects/projectpickerbrowser.h"
#include "bridge/control/zephancontrol.h"
#include "app/projects/trash.h"
#include "app/projects/ziptree.h"
#include "bridge/engineforwarder.h"
#include "bridge/privatetemporaryfolder.h"
#include "engine/atomicdatabase.h"
#include "engine/elementstore.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/projectlock.h"
#include "tests/app/projects/storefixture.h"
#include "tests/support/debuglog.h"
#include "tests/support/projectholder.h"
#include "tests/support/waitfor.h"

#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

using morvel::test::StoreFixture;

// Runs the browser's folder operations on project folders on disk and checks the files they leave.
// The engine works in the folder that holds the store, so projects it creates can be found by a
// Projects list and handed to duplicateProject or moveSelectedProjectToBin. Printed diagnostics
// serve as the report of success or failure. For the way back, restoreFromTrash plays the file
// manager and a new ProjectPickerBrowser takes the archive in on a worker, so those tests wait
// before reading its list. The sample tests add archives, good and bad, to the same store.
class FolderOperationsTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The engine is given the parent of the store, not the store itself; this is what makes
        // both look at the same projects.
        engine.setDocumentsFolder(QFileInfo(store).path().toStdString());
    }
    // Only what is printed while the callback runs is caught, so set-up before it does not disturb
    // an exact comparison.
    std::string captured(std::function<void()> const& run) {
        zp::test::CapturedDiagnostics diagnostics("app");
        run();
        return diagnostics.text();
    }
    EngineForwarder engine;
};

// The browser takes restored archives in on the worker and lists them afterwards.
void waitForAdoption(ZephanControl const& control) {
    // The end of the file work comes first, then one round of events, so that results queued for
    // the main thread reach the browser's list before a test reads it.
    zp::test::waitFor([&] { return !control.isBusyWithFiles(); });
    QCoreApplication::processEvents();
}

// An archive that cannot be opened gives an empty set, the same as one without entries. Names come
// back sorted and without repeats, so a comparison does not depend on the order in the archive.
std::set<std::string> zipEntries(QString const& path) {
    std::set<std::string> names;
    unzFile archive = unzOpen64(QFile::encodeName(path).constData());
    if (!archive) return names;
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
        // The zeroed buffer and the size less one keep the name terminated: minizip adds no
        // terminator when a name fills the space it was given.
        char name[512] = {};
        unzGetCurrentFileInfo64(archive, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        names.insert(name);
    }
    unzClose(archive);
    return names;
}

TEST(DuplicateName, CountsATrailingNumberUpElseAddsOne) {
    // Twenty nines exceed what a signed 64-bit number holds, so the digits cannot be counted up
    // and " 1" is added to the whole name.
    const QString twentyNines = "Project " + QString(20, '9');
    // Digits outside ASCII are not counted up either; they stay part of the name.
    const QString arabicDigits = QString::fromUtf8("Part \u0663\u0664");  // ٣٤
    // The trailing digits are replaced by their value plus one, set off by a space. "Bracket 007"
    // thus loses its zeros and gives 8, "Bracket 2.5" counts only the 5 and gives "2. 6", and
    // "2024" leaves an empty stem before " 2025". The largest 64-bit value has no successor, so it
    // gets " 1" appended, while the value one below it still counts up. A name with a line break
    // is also only appended to.
    const std::pair<QString, QString> cases[] = {
        {"Project", "Project 1"},
        {"Project 1", "Project 2"},
        {"Project 3", "Project 4"},
        {"Part7", "Part 8"},
        {"Bracket 007", "Bracket 8"},
        {"Bracket 2.5", "Bracket 2. 6"},
        {"2024", " 2025"},
        {"", " 1"},
        {"Part 9223372036854775806", "Part 9223372036854775807"},
        {"Part 9223372036854775807", "Part 9223372036854775807 1"},
        {twentyNines, twentyNines + " 1"},
        {arabicDigits, arabicDigits + " 1"},
        {"Two\nlines 4", "Two\nlines 4 1"},
    };
    for (auto const& [name, copy] : cases) EXPECT_EQ(duplicateName(name), copy) << name.toStdString();
}

TEST_F(FolderOperationsTest, DuplicatingTwiceGivesTwoCopiesNamedFromTheSource) {
    const QString source = addProject("50c0ce50c0ce50c0", "Project", 3600);
    write(source + "/thumbnail.png", "png");
    Projects projects;
    // A copy of the entry is kept, because the first duplicate changes the list that the entry was
    // found in.
    const Project project = *projects.find("50c0ce50c0ce50c0");
    duplicateProject(projects, project);
    duplicateProject(projects, project);
    ASSERT_EQ(projects.projects().size(), 3u);
    // Thirty-two uppercase digits tell a newly made id from the source's sixteen lowercase ones.
    static const QRegularExpression upperHex("^[0-9A-F]{32}$");
    int copies = 0;
    for (auto const& p : projects.projects()) {
        if (p.id == "50c0ce50c0ce50c0") continue;
        ++copies;
        EXPECT_TRUE(upperHex.match(p.id).hasMatch()) << p.id.toStdString();
        // Both copies get the same name, as each is named from the source and not from the names
        // already listed; only their ids tell them apart.
        EXPECT_EQ(p.name, "Project 1");
        // The name is rewritten in the copy's own properties, while other files such as the
        // thumbnail are carried over as they are.
        EXPECT_EQ(read(p.path + "/property.json"), "{\"name\":\"Project 1\"}");
        EXPECT_EQ(read(p.path + "/thumbnail.png"), "png");
    }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(read(source + "/property.json"), "{\"name\":\"Project\"}");
}

TEST_F(FolderOperationsTest, AFailedCopyLeavesNoPartialFolder) {
    const QString source = addProject("50c0ce50c0ce50c0", "Project");
    // A pipe cannot be copied: the copy stops part way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/zz-pipe").constData(), 0600), 0);
    Projects projects;
    const std::string printed = captured([&] { duplicateProject(projects, *projects.find("50c0ce50c0ce50c0")); });
    // Hidden folders are included in the listing below, so a partial copy under a dotted name
    // would be noticed too.
    EXPECT_NE(printed.find("Failed to copy folder: "), std::string::npos) << printed;
    EXPECT_EQ(QDir(store).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"50c0ce50c0ce50c0"});
}

TEST_F(FolderOperationsTest, MoveToBinLeavesAnArchiveAndItsInfoInTheTrash) {
    // The Trash does not exist yet: it is made, and it is the user's own.
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash").removeRecursively();
    // The slash cannot stand in a file name, so the archive is expected as "Bracket _ v2" while
    // the project keeps the name it was given.
    const QString folder = engine.createNewProject("Bracket / v2").c_str();
    ASSERT_FALSE(folder.isEmpty());
    write(folder + "/database", "db");
    Projects projects;
    const QString id = QFileInfo(folder).fileName();
    const std::string printed = captured([&] { moveSelectedProjectToBin(engine, projects, id); });
    EXPECT_EQ(printed, "Successfully moved folder to trash: " + folder.toStdString() + "\n");
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(projects.projects().empty());

    const QString archive = trashFolder() + "/files/Bracket _ v2.mvl";
    ASSERT_TRUE(QFileInfo::exists(archive)) << QDir(trashFolder() + "/files").entryList().join(",").toStdString();
    // The entries carry no leading folder: the archive holds the project's contents at its top
    // level.
    EXPECT_EQ(zipEntries(archive), (std::set<std::string>{"database", "property.json"}));
    const QByteArray info = read(trashFolder() + "/info/Bracket _ v2.mvl.trashinfo");
    EXPECT_TRUE(info.startsWith("[Trash Info]")) << info.constData();
    EXPECT_FALSE(QDir("files").exists()) << "nothing lands in the working folder";
    // The staging folder is gone again.
    const QString staging = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/staging";
    EXPECT_TRUE(QDir(staging).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The original place an entry's Path names, read by the Trash's rules: a URL path,
// percent-encoded UTF-8. None for a value that is not one (a raw space, '#' or byte
// outside ASCII, a '%' without two hexadecimal digits), which a file manager cannot
// put back, or puts back under another name.
std::optional<QString> trashPathValue(QByteArray const& value) {
    // Besides letters and digits, these are the characters a URL path may hold unescaped, with the
    // slash between its parts.
    static const QByteArray allowed = "-._~!$&'()*+,;=:@/";
    for (int i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (c == '%') {
            // Both digits must lie inside the value, so "%4" at the end is refused. In a raw "50%
            // off" the percent sign is followed by a space and is refused as well, while
            // "50%25%20off" passes and decodes to "50% off". The casts matter because isxdigit is
            // undefined for negative char values.
            if (i + 2 >= value.size() || !std::isxdigit(uchar(value[i + 1])) || !std::isxdigit(uchar(value[i + 2])))
                return std::nullopt;
            i += 2;
        } else if (!plain && !allowed.contains(c)) {
            return std::nullopt;
        }
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(value);
    const QString path = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 decode to replacement characters, which encode back to different
    // bytes, so the round trip exposes them.
    if (path.toUtf8() != bytes) return std::nullopt;  // not UTF-8
    return path;
}

// What a file manager's Restore does: the trashed file goes back to the place its
// record names, and the record goes.
QString restoreFromTrash(QString const& trash, QString const& name) {
    // An empty result stands for every kind of failure, so callers only have to check for that.
    QFile info(trash + "/info/" + name + ".trashinfo");
    if (!info.open(QIODevice::ReadOnly)) return {};
    std::optional<QString> original;
    for (QByteArray const& line : info.readAll().split('\n'))
        if (line.startsWith("Path=")) original = trashPathValue(line.mid(5));
    info.close();
    // A place that is already taken is refused, not overwritten, and so is a relative path. The
    // record is removed only after the rename has worked, so a failed restore leaves the trashed
    // file and its record together.
    if (!original || !QFileInfo(*original).isAbsolute() || QFileInfo::exists(*original) ||
        !QFile::rename(trash + "/files/" + name, *original))
        return {};
    info.remove();
    return *original;
}

TEST_F(FolderOperationsTest, AProjectRestoredFromTheTrashIsListedAgain) {
    // The Trash is emptied first because the test counts the files in it.
    QDir(trashFolder()).removeRecursively();
    addProject("a1b2c3d4e5f60718", "Kept");
    // Two projects of one name: each comes back.
    std::vector<QString> folders;
    for (int i = 0; i < 2; ++i) {
        const QString folder = engine.createNewProject("Bracket").c_str();
        ASSERT_FALSE(folder.isEmpty());
        // Each project is opened once and closed again, so it has been through the engine's
        // loading and is not open when it is moved to the Bin.
        ASSERT_TRUE(engine.openProjectStep1LoadFromDB(QFileInfo(folder).fileName().toStdString()));
        engine.closeProject();
        folders.push_back(folder);
    }
    Projects projects;
    for (QString const& folder : folders) moveSelectedProjectToBin(engine, projects, QFileInfo(folder).fileName());
    ASSERT_EQ(projects.projects().size(), 1u);

    const QStringList trashed = QDir(trashFolder() + "/files").entryList(QDir::Files);
    ASSERT_EQ(trashed.size(), 2) << trashed.join(",").toStdString();
    // Restored one after the other (both name the same place): the browser, shown again,
    // lists each, and each opens with its name.
    ZephanControl control(engine);
    // The rounds depend on each other: both records name the same place, so the second restore can
    // work only after the browser of the first round has taken its archive out of the way.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(trashed[i].toStdString());
        const QString restored = restoreFromTrash(trashFolder(), trashed[i]);
        ASSERT_FALSE(restored.isEmpty()) << "the Trash's record names a place that is gone";
        // A new browser in each round stands for the browser being shown again, which is when
        // restored archives are looked for.
        ProjectPickerBrowser browser(engine, control, {});
        waitForAdoption(control);
        std::vector<QString> names;
        for (auto const& project : browser.projects().projects()) {
            names.push_back(project.name);
            if (project.name != "Bracket") continue;
            EXPECT_TRUE(engine.openProjectStep1LoadFromDB(project.id.toStdString())) << project.id.toStdString();
            engine.closeProject();
        }
        // Sorting makes the comparison independent of the order in which the browser lists
        // projects.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, i == 0 ? (std::vector<QString>{"Bracket", "Kept"})
                                : (std::vector<QString>{"Bracket", "Bracket", "Kept"}));
    }
    // Projects are folders, so a plain file left in the store would be an archive that was not
    // taken in.
    EXPECT_TRUE(QDir(store).entryList(QDir::Files).isEmpty()) << "the restored archives were taken in";
}

TEST_F(FolderOperationsTest, ProjectsOfAnyNameComeBackFromTheTrashUnderTheirNames) {
    QDir(trashFolder()).removeRecursively();
    ZephanControl control(engine);
    // Each name strains the record's encoding in its own way. "100%41 sure?" is the subtle one:
    // written without escaping its percent sign, it would decode to "100A sure?" and come back
    // under another name.
    const QString names[] = {"50% off", "a#b", QString::fromUtf8("M\u00fcller"), QString::fromUtf8("\u90e8\u54c1 \u8a2d\u8a08"),
                             "100%41 sure?", "two\nlines"};
    for (QString const& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = engine.createNewProject(name.toStdString()).c_str();
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_TRUE(engine.openProjectStep1LoadFromDB(QFileInfo(folder).fileName().toStdString()));
        engine.closeProject();
        Projects projects;
        moveSelectedProjectToBin(engine, projects, QFileInfo(folder).fileName());
        ASSERT_FALSE(QFileInfo::exists(folder));

        // The expected file name comes from the same function that names the archive, so names
        // altered for the file system are still found.
        const QString trashed = archiveBaseName(name) + ".mvl";
        const QString restored = restoreFromTrash(trashFolder(), trashed);
        ASSERT_FALSE(restored.isEmpty()) << "the Trash's record cannot be put back";
        EXPECT_EQ(restored, store + "/" + trashed) << "put back under another name";
        ProjectPickerBrowser browser(engine, control, {});
        waitForAdoption(control);
        std::vector<QString> listed;
        for (auto const& project : browser.projects().projects()) listed.push_back(project.name);
        // The project's own name must return, not the file name of its archive, which may have
        // been altered.
        EXPECT_EQ(listed, std::vector<QString>{name});
        // The restored project is deleted so that the next round again finds a single name in the
        // list.
        for (auto const& project : browser.projects().projects()) QDir(project.path).removeRecursively();
    }
}

TEST_F(FolderOperationsTest, MoveToBinWithoutASelectionOrAnUnknownOneDoesNothing) {
    QDir(trashFolder()).removeRecursively();
    addProject("a1b2c3d4e5f60718", "Kept");
    Projects projects;
    // Two cases share the loop: nothing selected, and a selection whose id is not in the list.
    for (std::optional<QString> selected : {std::optional<QString>(), std::optional<QString>("nothing-here")}) {
        const std::string printed = captured([&] { moveSelectedProjectToBin(engine, projects, selected); });
        EXPECT_EQ(printed, "");
    }
    EXPECT_TRUE(QFileInfo::exists(store + "/a1b2c3d4e5f60718"));
    // Not even the Trash's folder is made, so the operation stops before it prepares anything.
    EXPECT_FALSE(QFileInfo::exists(trashFolder() + "/files"));
}

// Another program (another session, another machine) has the project open: the list
// marks it, and it is neither copied nor moved to the Bin from under that program. Once
// that program is killed, the lock file it left is no part of a copy.
TEST_F(FolderOperationsTest, AProjectAnotherProgramHasOpenIsMarkedAndNeitherCopiedNorBinned) {
    QDir(trashFolder()).removeRecursively();
    const QString id = "50c0ce50c0ce50c0";
    const QString folder = addFolder(id, "{\"name\":\"Held\"}", std::nullopt);
    // The holder is a separate program, because the lock has to belong to another process to count
    // as another program's.
    zp::test::ProjectHolder holder(MORVEL_PROJECT_HOLDER, QFileInfo(store).path().toStdString(), folder.toStdString());
    // Its answer is awaited before the list is built; otherwise the list could be read before the
    // project is held.
    ASSERT_EQ(holder.answer(), "open");
    Projects projects;
    ASSERT_TRUE(projects.find(id));
    EXPECT_TRUE(projects.find(id)->inUse);

    // Both operations run in one capture, so each must print its own refusal and the first must
    // not prevent the second.
    const std::string printed = captured([&] {
        duplicateProject(projects, *projects.find(id));
        moveSelectedProjectToBin(engine, projects, id);
    });
    EXPECT_NE(printed.find("Failed to copy folder: Held is open in another program"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Failed to move folder to trash: Held is open in another program"), std::string::npos)
        << printed;
    // The single folder shows that the refused copy left nothing behind, hidden folders included.
    EXPECT_EQ(QDir(store).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{id});
    EXPECT_TRUE(QFileInfo::exists(folder + "/database"));
    EXPECT_FALSE(QFileInfo::exists(trashFolder() + "/files"));

    holder.kill();
    ASSERT_TRUE(QFileInfo::exists(folder + "/.lock")) << "the killed program left its lock file";
    // The mark belongs to the list as it was read, so the list is read again after the kill.
    projects.reload();
    EXPECT_FALSE(projects.find(id)->inUse);
    duplicateProject(projects, *projects.find(id));
    // Copied under the project's own lock, taken over from the killed program's file and
    // given back after.
    EXPECT_FALSE(QFileInfo::exists(folder + "/.lock"));
    EXPECT_EQ(zp::projectHolder(folder.toStdString()), zp::ProjectHolder::Nobody);
    ASSERT_EQ(projects.projects().size(), 2u);
    for (auto const& p : projects.projects()) {
        if (p.id == id) continue;
        EXPECT_TRUE(QFileInfo::exists(p.path + "/database"));
        // A lock file carried into the copy would be a leftover of the source's holder in a
        // project nobody has opened.
        EXPECT_FALSE(QFileInfo::exists(p.path + "/.lock"));
    }
    // With the holder gone the same move that was refused above goes through, so the leftover lock
    // file does not block the project for good.
    moveSelectedProjectToBin(engine, projects, id);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(ArchiveBaseName, IsOneSafeFileName) {
    EXPECT_EQ(archiveBaseName("../x"), ".._x");
    // The null character and the slash each become one underscore; both would end or split a file
    // name.
    EXPECT_EQ(archiveBaseName(QString("a") + QChar(0) + "b/c"), "a_b_c");
    EXPECT_EQ(archiveBaseName(""), "Untitled");
    // The 300 characters take 600 bytes, so the limit of 200 bytes leaves room for at most 100 of
    // them.
    const QString longName = QString(300, QChar(0x00FC));  // two UTF-8 bytes each
    EXPECT_LE(archiveBaseName(longName).toUtf8().size(), 200);
    // The shortened name must be a true beginning of the long one, which fails if the cut falls
    // inside a two-byte character.
    EXPECT_TRUE(longName.startsWith(archiveBaseName(longName)));
}

TEST(StagingFolder, IsPrivateAndFresh) {
    const auto first = makeStagingFolder();
    // The first folder is still held here, so the second call has to find a different name while
    // the first is in use.
    const auto second = makeStagingFolder();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    struct stat status;
    ASSERT_EQ(::stat(first->path().c_str(), &status), 0);
    // Mode 0700 gives the owner full access and everyone else none.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(pathOf(*first).startsWith(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
}

// Adds archives made from small file lists to the fixture. They are built in a scratch folder
// outside the store, so whatever appears in the store comes from addSampleProject.
class SampleProjectTest : public FolderOperationsTest {
protected:
    // An archive of a folder tree made here: name → content.
    QString makeArchive(std::vector<std::pair<QString, QByteArray>> const& files, QString const& top = "sample-beta1") {
        const QString root = scratch.path();
        for (auto const& [name, content] : files) {
            QDir().mkpath(QFileInfo(root + "/" + name).path());
            write(root + "/" + name, content);
        }
        const QString archive = root + "/sample.zip";
        std::string error;
        EXPECT_TRUE(writeZipTree(root.toStdString(), top.toStdString(), archive.toStdString(), error)) << error;
        return archive;
    }
    QStringList storeEntries() const {
        // Hidden entries count too, so a leftover under a dotted name would show up.
        return QDir(store).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QTemporaryDir scratch;
};

TEST_F(SampleProjectTest, TheBuiltSampleBecomesTheFirstTile) {
    addProject("01de101de101de10", "Older", 60);
    Projects projects;
    const std::string printed = captured(
        [&] { addSampleProject(projects, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR "/sample-beta1.zip")); });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(storeEntries(), (QStringList{"01de101de101de10", "sample-beta1"}));
    const auto shown = sortedNewestFirst(projects.projects());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.front().id, "sample-beta1");
    EXPECT_NE(shown.front().name, "Untitled");
    // The sample counts as new from the moment it is added. An older date kept from the archive
    // would put it behind other projects.
    EXPECT_LT(shown.front().date.secsTo(QDateTime::currentDateTimeUtc()), 60);
    // Its tile shows the block before it is ever opened.
    EXPECT_FALSE(QImage(store + "/sample-beta1/thumbnail.png").isNull());
    // The engine opens it like any project.
    EXPECT_TRUE(engine.openProjectStep1LoadFromDB("sample-beta1"));
    // Its block is in the light default body colour (the engine alone has none: black), and
    // it stores no view, so it opens in the default view framed on the block.
    struct Opened {
        std::vector<zp::float3> colours;
        std::optional<std::string> view;
    };
    // The colours and the view are copied out inside the callback, so the checks below do not
    // touch the document outside the database's own call.
    const Opened opened = zp::Engine::shared().database->perform([](std::shared_ptr<zp::Database> const& document) {
        Opened o;
        for (auto const& element : document->elements)
            if (auto body = std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element)) o.colours.push_back(body->color());
        o.view = document->storage->getProperty("propertyCurrentView");
        return o;
    });
    ASSERT_EQ(opened.colours.size(), 1u);
    // Every channel must be well above zero: a body left without a colour would be black and fail
    // on all three.
    for (float channel : {opened.colours[0].x, opened.colours[0].y, opened.colours[0].z}) EXPECT_GT(channel, 0.6f);
    EXPECT_FALSE(opened.view);
}

TEST_F(SampleProjectTest, BadArchivesPrintTheirLineAndLeaveNothing) {
    const QString corrupt = scratch.filePath("corrupt.zip");
    // The text starts with the signature of a zip entry, so looking at the first bytes is not
    // enough to reject it.
    write(corrupt, "PK\x03\x04 this is not a zip archive");
    const QString escaping = makeArchive({{"sample-beta1/database", "db"}});
    // Rewrite one entry's name in place to climb out of the folder ("sample-beta1" → "../ample-b").
    QByteArray bytes = read(escaping);
    // Both names are 21 bytes long, so the offsets and lengths stored in the archive stay valid
    // and only the path is wrong. The replacement changes every place where the name occurs.
    bytes.replace("sample-beta1/database", "../ample-bet/database");
    write(escaping, bytes);
    struct Case {
        std::optional<QString> archive;
        std::string line;
    };
    const Case cases[] = {
        {std::nullopt, "sample-beta1.zip not found in bundle\n"},
        {scratch.filePath("missing.zip"), "sample-beta1.zip not found in bundle\n"},
        {corrupt, "Could not unzip: "},
        {escaping, "Could not unzip: "},
    };
    for (auto const& c : cases) {
        Projects projects;
        const std::string printed = captured([&] { addSampleProject(projects, c.archive); });
        // Only the start of the line is compared, because the reason after "Could not unzip: "
        // depends on the archive.
        EXPECT_EQ(printed.rfind(c.line, 0), 0u) << printed;
        EXPECT_TRUE(storeEntries().isEmpty()) << storeEntries().join(",").toStdString();
        // This is where the climbing entry would land if it were unpacked relative to the store:
        // one level up, in "ample-bet".
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(store).path() + "/ample-bet"));
    }
}

TEST_F(SampleProjectTest, AnExistingSampleIsNeverWrittenOver) {
    addProject("sample-beta1", "Mine", 3600);
    // The archive holds a different name and an additional database file, so both an overwrite and
    // a merge into the existing folder would show.
    const QString archive = makeArchive({{"sample-beta1/property.json", "{\"name\":\"Theirs\"}"},
                                         {"sample-beta1/database", "db"}});
    Projects projects;
    const std::string printed = captured([&] { addSampleProject(projects, archive); });
    // The taken folder name is reported as a failure to unzip, and the user's own project stays as
    // it was.
    EXPECT_EQ(printed.rfind("Could not unzip: ", 0), 0u) << printed;
    EXPECT_EQ(read(store + "/sample-beta1/property.json"), "{\"name\":\"Mine\"}");
    EXPECT_EQ(storeEntries(), QStringList{"sample-beta1"});
}

}  // namespace
