// Crafted files handed to the running window by a later launch, on the real engine and
// GL view: each refused file is told in its own alert, in turn, and leaves nothing
// behind; a file of holes fills no disk; an archive gives only a project's own files;
// and a sound file handed in while an alert is open waits for its answer.
#include "app/shell/singleinstance.h"
#include "engine/engine.h"
#include "engine/storefile.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"
#include "tests/support/windowroadfixture.h"
#include "tests/support/zipwriter.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>

namespace {

using namespace zp::test;
namespace fs = std::filesystem;

// Bytes under a folder, as the disk holds them.
uint64_t bytesUnder(QString const& folder) {
    uint64_t total = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        std::error_code error;
        const uintmax_t bytes = fs::file_size(files.next().toStdString(), error);
        if (!error) total += bytes;  // one gone meanwhile holds nothing
    }
    return total;
}

class HandedFilesRoad : public RunningMorvelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startMorvel(QSize(1200, 800)));
        if (!morvel) return;
        closeWhatsNew();
        ASSERT_TRUE(running.listen());
        morvel->takeLaterLaunches(running);
        ASSERT_TRUE(files.isValid());
    }
    void handIn(QStringList const& paths) {
        SingleInstance later(name);
        ASSERT_TRUE(later.forwardToRunning(paths));
    }
    QString write(QString const& name, std::string const& bytes) {
        const QString path = files.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }
    QMessageBox* alert() {
        QMessageBox* shown = morvel->window().filesErrorAlert();
        return shown && shown->isVisible() ? shown : nullptr;
    }
    // The alert showing the text, answered by its button as a person would.
    void answer(QString const& text) {
        ASSERT_TRUE(waitFor([&] { return alert() && alert()->informativeText() == text; }, 30000))
            << "showing: " << (alert() ? alert()->informativeText().toStdString() : std::string("no alert"));
        alert()->buttons().front()->click();
        ASSERT_TRUE(waitFor([&] { return !alert() || alert()->informativeText() != text; }));
    }
    QStringList projects() const { return QDir(documents()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    QString documents() const { return QString::fromStdString(zp::Engine::shared().projectManager.documentsFolder); }

    const QString name = "morvel-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance running{name};
    QTemporaryDir files;
};

TEST_F(HandedFilesRoad, EveryRefusedFileIsToldInTurnAndASoundOneWaitsForTheAnswer) {
    if (!morvel) return;
    const auto before = projects();
    std::mt19937 draw(7);
    std::string noise(4096, '\0');
    for (auto& b : noise) b = char(draw());
    const QString noiseArchive = write("noise.mvl", noise);
    const QString propertyOnly = files.filePath("up.mvl");
    ::test::writeZip(propertyOnly.toStdString(), {{"property.json", "{\"name\":\"../up dir\"}"}});
    const QString print = write("print.3mf", "PK not really");

    // Two bad archives half a second apart: two alerts, the second after the first is
    // answered, and neither goes by itself.
    handIn({noiseArchive});
    spin(500);
    handIn({propertyOnly});
    const QString noiseText = "Impossible to import the file noise.mvl: it is not a Morvel project.";
    ASSERT_TRUE(waitFor([&] { return alert() && alert()->informativeText() == noiseText; }));
    spin(2000);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->informativeText(), noiseText);
    // The later launch brought the window forward, and its alert with it.
    EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == alert()->windowHandle(); }, 3000));
    answer(noiseText);
    answer("Impossible to import the file up.mvl: it is not a Morvel project.");
    handIn({print});
    answer("Impossible to import the file print.3mf: Morvel cannot import files of this kind.");

    // A sparse STL of two gigabytes: its facets are holes, and its work files stay empty.
    const QString holes = write("holes.stl", std::string(80, ' '));
    const uint32_t count = uint32_t(((uint64_t(1) << 31) - 84) / 50);
    {
        std::ofstream out(holes.toStdString(), std::ios::binary | std::ios::app);
        for (int i = 0; i < 4; ++i) out.put(char((count >> (8 * i)) & 0xff));
    }
    fs::resize_file(holes.toStdString(), 84 + uint64_t(count) * 50);
    const QString work = QString::fromStdString(zp::Engine::shared().temporaryFolder);
    handIn({holes});
    uint64_t mostWork = 0;
    ASSERT_TRUE(waitFor([&] {
        mostWork = std::max(mostWork, bytesUnder(work));
        return alert() != nullptr;
    }, 120000));
    EXPECT_LT(mostWork, uint64_t(1) << 20);
    answer("Impossible to import the file holes.stl: it is damaged.");
    EXPECT_EQ(projects(), before) << "no project is left of a refused file";

    // A refusal and a stuffed archive in one launch: the project waits for the answer and
    // holds only its own files.
    const std::string made = files.filePath("made.sqlite").toStdString();
    SqliteFile(made).exec(std::string(zp::kGeometrySchema) + zp::kPropertySchema);
    std::vector<std::pair<std::string, std::string>> entries = {
        {"database", fileBytes(made)}, {"property.json", "{\"name\":\"Stuffed\"}"}, {"zeros", std::string(64 << 20, '\0')},
        {"notes\nline", "odd"}};
    for (int i = 0; i < 2000; ++i) entries.emplace_back("stray" + std::to_string(i), "s");
    const QString stuffed = files.filePath("stuffed.mvl");
    ::test::writeZip(stuffed.toStdString(), entries, true);
    handIn({noiseArchive, stuffed});
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    spin(1000);
    EXPECT_TRUE(morvel->control().isProjectPickerPresented()) << "the archive waits for the alert's answer";
    EXPECT_EQ(projects(), before);
    answer(noiseText);
    ASSERT_TRUE(waitFor([&] { return !morvel->control().isProjectPickerPresented(); }, 30000));
    EXPECT_EQ(morvel->control().currentProject().name, "Stuffed");
    const QString folder = QDir(documents()).filePath(morvel->control().currentProject().id);
    for (QString const& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        EXPECT_TRUE(entry == "database" || entry == "property.json" || entry == "thumbnail.png" ||
                    entry.startsWith(QLatin1Char('.')))
            << entry.toStdString();
    }
    EXPECT_LT(bytesUnder(folder), uint64_t(1) << 20);
    EXPECT_FALSE(alert());
}

// What is no file, handed in by a later launch or at the start: each has its own alert
// with the reason, none is read (a pipe with no writer would hold a reader for good), and
// no project is left of any.
TEST_F(HandedFilesRoad, WhatIsNoFileIsToldInTurnWithTheReasonAndNeverRead) {
    if (!morvel) return;
    const auto before = projects();
    const QString fifo = files.filePath("pipe.stl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = files.filePath("folder.step");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString zeros = files.filePath("zeros.mvl");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeros));
    const QString missing = files.filePath("missing.stl");

    handIn({fifo, folder, QStringLiteral("/dev/zero"), zeros, missing});
    answer("Impossible to import the file pipe.stl: it is not a regular file.");
    answer("Impossible to import the file folder.step: it is not a regular file.");
    answer("Impossible to import the file zero: it is not a regular file.");
    answer("Impossible to import the file zeros.mvl: it is not a regular file.");
    answer("Impossible to import the file missing.stl: it was not found.");
    // As the start hands over its arguments.
    morvel->router().routeArgument(QStringLiteral("pipe.stl"), files.path());
    answer("Impossible to import the file pipe.stl: it is not a regular file.");
    morvel->router().routeArgument(missing, QStringLiteral("/"));
    answer("Impossible to import the file missing.stl: it was not found.");
    EXPECT_FALSE(alert());
    EXPECT_TRUE(morvel->control().isProjectPickerPresented());
    EXPECT_EQ(projects(), before);
}

}  // namespace
