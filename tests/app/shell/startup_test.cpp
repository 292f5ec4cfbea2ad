// Start-up order and what it does with missing resources.
#include "app/services/usersettings.h"
#include "app/shell/startup.h"
#include "bridge/privatetemporaryfolder.h"
#include "bridge/qtbridge.h"
#include "tests/support/debuglog.h"
#include "tests/support/recordingenginecalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using zp::test::RecordingEngineCalls;

// A resource folder under a name with a space and non-ASCII letters.
struct ResourceFolder {
    // Declared before path, whose initialiser reads it. Its destructor removes the folder with all
    // that a test added.
    QTemporaryDir root;
    QString path = root.path() + QStringLiteral("/Mörvel res");
    ResourceFolder() { QDir().mkpath(path); }
    // Opening with WriteOnly empties a file that already exists, so a second call under the same
    // name replaces the contents.
    void add(QString const& name, QByteArray const& bytes = "{}") {
        QFile file(path + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    // Takes a real font from the build's resources. QFile::copy refuses to overwrite, so a name
    // already in the folder would keep its old bytes.
    void addFont(const char* name) {
        QFile::copy(QStringLiteral(MORVEL_BUILD_RESOURCE_DIR "/") + name + ".ttf", path + "/" + name + ".ttf");
    }
};

TEST(Startup, StepsRunInOrderWithUnescapedPaths) {
    ResourceFolder resources;
    resources.add("zephan.xcstrings");
    resources.add("fontdefinition.json");
    QTemporaryDir home;
    // Left uncreated on purpose: the check at the end that it exists then shows that start-up made
    // it.
    const QString documents = home.path() + "/Dökuments";
    RecordingEngineCalls engine;
    zp::test::CapturedDiagnostics diagnostics("app");
    startApplication(engine, {resources.path, documents, "en_US", std::nullopt});
    diagnostics.text();
    const std::string res = resources.path.toStdString();
    // Comparing the whole list pins the order and also rules out an extra or repeated call. The
    // expected paths hold the space and the ö as plain UTF-8, so a percent-encoded path would fail
    // here.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{
                                "loadLocalization en_US " + res + "/zephan.xcstrings",
                                "setFontDefinitionFile " + res + "/fontdefinition.json",
                                "setResourcePaths " + res + " " + res + "/schema",
                                "setDocumentsFolder " + documents.toStdString(),
                                "setTemporaryFolder " + privateTemporaryFoldersParent().toStdString(),
                                "installBridge",
                                "startEngine",
                            }));
    EXPECT_TRUE(QDir(documents).exists());
    // The cast gives null both when no bridge was installed and when it is of another type.
    EXPECT_TRUE(std::dynamic_pointer_cast<zp::QtBridge>(engine.installedBridge));
}

// An export or a drop cut short by a kill leaves its folder in the cache: the next
// start removes it, but not the folder a running instance (here this one, as if it
// were another session's) still works in.
TEST(Startup, ARunsLeftoversInTheCacheGoAndWhatARunningOneHoldsStays) {
    // Stays in scope to the end of the test, so the folder counts as in use while start-up clears
    // its neighbours.
    const PrivateTemporaryFolder running = makePrivateTemporaryFolder();
    ASSERT_TRUE(running);
    // The temporary QFile creates an empty file and closes it at the end of the statement; only
    // its presence matters later.
    QFile(pathOf(running) + "/5E1F.stl").open(QIODevice::WriteOnly);
    // The folder that holds the private folders of all runs, which is where the leftovers have to
    // be planted.
    const QString parent = QFileInfo(pathOf(running)).absolutePath();
    // Killed after its lock was let go of, or by an earlier version that kept no lock.
    for (const char* left : {"Kx81Qa", "Ab12Cd"}) {
        QDir().mkpath(parent + "/" + left);
        QFile big(parent + "/" + left + "/9C0D.step");
        big.open(QIODevice::WriteOnly);
        // 1 << 20 is 1,048,576 bytes, so each leftover holds 1 MiB of real content and is not just
        // an empty folder.
        big.write(QByteArray(1 << 20, 'x'));
    }
    // Only Kx81Qa gets a lock file, and nobody holds it; Ab12Cd has none. Both kinds of leftover
    // must go, the lock file included.
    QFile(parent + "/Kx81Qa.lock").open(QIODevice::WriteOnly);

    RecordingEngineCalls engine;
    zp::test::CapturedDiagnostics diagnostics("app");
    startApplication(engine, {std::nullopt, std::nullopt, "en_US", std::nullopt});
    const QString kept = QFileInfo(pathOf(running)).fileName();
    // QDir sorts by name, which puts the kept folder before its own ".lock". Hidden entries are
    // listed too, so nothing can stay behind unseen, and the exact match fails on any third entry.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(",").toStdString(),
              (kept + "," + kept + ".lock").toStdString());
    EXPECT_TRUE(QFile::exists(pathOf(running) + "/5E1F.stl"));
}

// The store is the program's own: in its data folder, never in the user's Documents,
// and a store an earlier version left in Documents is moved there before the engine looks.
TEST(Startup, TheStoreLivesInTheDataFolderAndAnOldOneMovesThere) {
    const StartupPlaces places = currentStartupPlaces();
    ASSERT_TRUE(places.projectsRoot && places.legacyRoot);
    EXPECT_EQ(*places.projectsRoot, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_EQ(*places.legacyRoot, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Builds a store with one document in the old place, in the layout that must turn up unchanged
    // under the new root.
    const QString old = *places.legacyRoot + "/documents/0123456789abcdef";
    QDir().mkpath(old);
    QFile property(old + "/property.json");
    ASSERT_TRUE(property.open(QIODevice::WriteOnly));
    property.write(R"({"name":"Bracket"})");
    // Closing flushes the JSON to disk before start-up moves the folder.
    property.close();
    RecordingEngineCalls engine;
    zp::test::CapturedDiagnostics diagnostics("app");
    // The data folder goes in as the documents folder and the old root as the last place, which is
    // what asks for the move; the other tests pass nullopt there.
    const auto moved = startApplication(engine, {std::nullopt, places.projectsRoot, "en_US", places.legacyRoot});
    diagnostics.text();
    ASSERT_TRUE(moved);
    EXPECT_TRUE(QFile::exists(*places.projectsRoot + "/documents/0123456789abcdef/property.json"));
    EXPECT_FALSE(QFile::exists(*places.legacyRoot + "/documents"));
    // Without a resource folder the font definition and resource path steps are skipped, so the
    // documents folder comes second, right after loadLocalization at index 0.
    EXPECT_EQ(engine.calls[1], "setDocumentsFolder " + places.projectsRoot->toStdString());
}

TEST(Startup, TheCatalogueLanguageIsThePickedOneWhenWeHaveIt) {
    UserSettings& settings = UserSettings::standard();
    struct Case {
        QVariant picked;  // invalid: none
        QString localeName;
    };
    // "ja" is taken as it is, "FR" matches in spite of its case and becomes "fr", while "pt" and
    // no choice at all both fall back to the system's locale.
    for (const Case& c : {Case{QStringList{"ja"}, "ja"}, Case{QStringList{"FR"}, "fr"},
                          Case{QStringList{"pt"}, QLocale::system().name()}, Case{{}, QLocale::system().name()}}) {
        SCOPED_TRACE(c.picked.toString().toStdString());
        // An invalid QVariant stands for no choice, so the key is removed rather than stored
        // empty.
        if (c.picked.isValid()) settings.setValue("AppleLanguages", c.picked);
        else settings.remove("AppleLanguages");
        EXPECT_EQ(currentStartupPlaces().localeName, c.localeName);
    }
    // The settings object is shared by the whole process, so a language left here would reach
    // later tests.
    settings.remove("AppleLanguages");
}

TEST(Startup, MissingResourcesSkipTheirStepsAndStartUpGoesOn) {
    RecordingEngineCalls engine;
    zp::test::CapturedDiagnostics diagnostics("app");
    startApplication(engine, {std::nullopt, std::nullopt, "de", std::nullopt});
    const std::string printed = diagnostics.text();
    // Localisation is still loaded, with an empty path after the space. The font definition,
    // resource path and documents folder steps drop out, and the engine starts all the same.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"loadLocalization de ",
                                                       "setTemporaryFolder " + privateTemporaryFoldersParent().toStdString(),
                                                       "installBridge", "startEngine"}));
    // Searched for rather than compared whole, because start-up prints other diagnostics here as
    // well.
    EXPECT_NE(printed.find("Font file not found: Recursive-Black\n"), std::string::npos);
}

TEST(Startup, AMissingFontIsNamedOnceAndTheOthersRegister) {
    ResourceFolder resources;
    for (const char* name : kFontNames)
        if (std::string(name) != "Recursive-Light") resources.addFont(name);
    // Same base name but another extension: the font must still be reported as missing, since an
    // .otf does not stand in for the .ttf.
    resources.add("Recursive-Light.otf", "not a font either");
    zp::test::CapturedDiagnostics diagnostics("app");
    registerFonts(resources.path);
    // The exact match also proves that none of the other fonts was reported.
    EXPECT_EQ(diagnostics.text(), "Font file not found: Recursive-Light\n");
}

TEST(Startup, ACorruptFontIsReportedAndTheNextOneTried) {
    ResourceFolder resources;
    for (const char* name : kFontNames) resources.addFont(name);
    // QFile::copy carries the source's permissions over, so a read-only font could not be opened
    // for writing. Removing it first lets add create a new file.
    QFile::remove(resources.path + "/Recursive-Bold.ttf");
    resources.add("Recursive-Bold.ttf", "garbage");
    zp::test::CapturedDiagnostics diagnostics("app");
    registerFonts(resources.path);
    // A single line in all: the fonts after the corrupt one were registered without a complaint.
    EXPECT_EQ(diagnostics.text(), "Failed to register font: Unknown error\n");
}

}  // namespace
