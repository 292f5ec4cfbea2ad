#include "app/shell/startup.h"

#include "app/projects/projectfolders.h"
#include "app/services/languages.h"
#include "app/shell/interfacelanguage.h"
#include "app/shell/resourcelocator.h"
#include "bridge/privatetemporaryfolder.h"
#include "bridge/qtbridge.h"
#include "engine/base/freedheap.h"
#include "engine/base/log.h"

#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QStandardPaths>

#include <cstdio>

namespace {

std::string utf8(QString const& text) { return text.toStdString(); }

}  // namespace

StartupPlaces currentStartupPlaces() {
    StartupPlaces places;
    places.resourceFolder = locateResourceFolder();
    places.projectsRoot = projectsRoot();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) places.legacyRoot = documents;
    // A language picked in the settings wins over the system's.
    places.localeName = languages::pickedCode(UserSettings::standard()).value_or(QLocale::system().name());
    return places;
}

std::optional<StoreMove> startApplication(EngineCalls& engine, StartupPlaces const& places) {
    // A session builds and drops drawings of many megabytes: they must not stay resident.
    ::zp::mapLargeBlocksOnTheirOwn();
    // What exports and drops of a killed run left; a running instance's folders stay.
    removeLeftPrivateTemporaryFolders();
    auto const& resources = places.resourceFolder;
    engine.loadLocalization(utf8(places.localeName),
                            utf8(resourceFile(resources, QStringLiteral("zephan.xcstrings")).value_or(QString())));
    applyInterfaceLanguage(places.localeName);
    if (auto atlas = resourceFile(resources, QStringLiteral("fontdefinition.json")))
        engine.setFontDefinitionFile(utf8(*atlas));
    if (resources) engine.setResourcePaths(utf8(*resources), utf8(*resources + QStringLiteral("/schema")));
    std::optional<StoreMove> moved;
    if (places.projectsRoot) {
        if (places.legacyRoot) moved = moveLegacyProjectStore(*places.legacyRoot, *places.projectsRoot);
        // The project store makes its folder inside the root, which may not exist yet.
        QDir().mkpath(*places.projectsRoot);
        engine.setDocumentsFolder(utf8(*places.projectsRoot));
    }
    // The engine's side files of an import go where the start-up sweep finds them.
    engine.setTemporaryFolder(utf8(privateTemporaryFoldersParent()));
    engine.installBridge(std::make_shared<zp::QtBridge>());
    engine.startEngine();
    registerFonts(resources);
    return moved;
}

void registerFonts(std::optional<QString> const& resourceFolder) {
    for (const char* name : kFontNames) {
        const QString fileName = QString::fromLatin1(name) + QStringLiteral(".ttf");
        auto path = resourceFile(resourceFolder, fileName);
        if (!path) {
            ::zp::logLine(::zp::LogLayer::app, std::string("Font file not found: ") + name);
            continue;
        }
        // Qt gives no reason for a refused font.
        if (QFontDatabase::addApplicationFont(*path) < 0) ::zp::logLine(::zp::LogLayer::app, "Failed to register font: Unknown error");
    }
    std::fflush(stdout);
}
