// The mesh import dialog over the recording engine: it opens on the engine's
// guess, imports in the chosen unit off the main thread and closes afterwards,
// stays while the file is read, and Cancel imports nothing.
#include "app/projects/inputmeshmodal.h"
#include "app/projects/segmentedpicker.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Holds the mesh import on the worker thread until released.
class HeldMeshImport : public zp::test::RecordingEngineCalls {
public:
    std::optional<zp::ImportRefusal> importMeshFromFile(std::string const& path, zp::UnitLength unit) override {
        std::unique_lock lock(mutex_);
        imports_.push_back(path + " " + std::to_string(int(unit)));
        released_.wait(lock, [this] { return release_; });
        return std::nullopt;
    }
    void release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    std::vector<std::string> imports() {
        std::lock_guard lock(mutex_);
        return imports_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<std::string> imports_;
};

bool spinUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class MeshModalTest : public ::testing::Test {
protected:
    ~MeshModalTest() override { engine.release(); }
    std::unique_ptr<InputMeshModal> open() {
        auto modal = std::make_unique<InputMeshModal>(control, "/data/scan.stl");
        modal->show();
        QApplication::processEvents();
        return modal;
    }
    HeldMeshImport engine;
    ZephanControl control{engine};
};

TEST_F(MeshModalTest, ItOpensOnTheEnginesGuess) {
    for (auto [guess, text] : {std::pair{zp::UnitLength::Meter, "m"}, std::pair{zp::UnitLength::Millimeter, "mm"}}) {
        engine.guessedUnit = guess;
        engine.clear();
        auto modal = open();
        EXPECT_EQ(engine.calls, std::vector<std::string>{"startStlUnitGuess /data/scan.stl"});
        EXPECT_EQ(modal->currentUnit(), guess);
        EXPECT_EQ(modal->unitPicker()->button(modal->unitPicker()->currentIndex())->text(), text);
        if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
            modal->grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/mesh-import.png");
    }
}

TEST_F(MeshModalTest, ImportReadsInTheChosenUnitAndClosesOnlyAfterwards) {
    auto modal = open();
    QTest::mouseClick(modal->unitPicker()->button(3), Qt::LeftButton);  // "in"
    EXPECT_EQ(modal->currentUnit(), zp::UnitLength::Inch);
    QTest::mouseClick(modal->importButton(), Qt::LeftButton);
    EXPECT_TRUE(modal->disableUI());
    EXPECT_FALSE(modal->unitPicker()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return engine.imports().size() == 1u; }));
    EXPECT_EQ(engine.imports(), std::vector<std::string>{"/data/scan.stl 4"});
    // While the file is read, neither Escape nor Cancel takes the dialog away.
    QTest::keyClick(modal.get(), Qt::Key_Escape);
    QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(modal->importButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(modal->isVisible());
    engine.release();
    ASSERT_TRUE(spinUntil([&] { return !modal->isVisible(); }));
    EXPECT_EQ(modal->result(), QDialog::Accepted);
    EXPECT_EQ(engine.imports().size(), 1u) << "a second Import started a second read";
}

// Guesses from the file itself, as the program does.
class ReadingEngine : public zp::test::RecordingEngineCalls {
public:
    std::unique_ptr<zp::stlio::UnitGuess> startStlUnitGuess(std::string const& path) override {
        return std::make_unique<zp::stlio::UnitGuess>(path);
    }
};

// A binary STL of that many triangles, all inside half a unit: its guess is metre.
QString smallModelStl(QTemporaryDir const& folder, uint32_t triangles) {
    const QString path = folder.filePath("scan.stl");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes(80, ' ');
    bytes.append(reinterpret_cast<const char*>(&triangles), 4);
    QByteArray record(50, '\0');
    const float half = 0.5f;
    std::memcpy(record.data() + 12 + 12, &half, 4);
    for (uint32_t i = 0; i < triangles; ++i) bytes.append(record);
    file.write(bytes);
    return path;
}

// A stall probe: a file of several slices is read over several turns of the main
// queue, so a turn posted after the dialog showed runs before the guess is in.
TEST(MeshModalGuess, ALargeFileIsReadInSlicesAndTheUsersOwnChoiceWins) {
    QTemporaryDir folder;
    const QString path = smallModelStl(folder, 4 * InputMeshModal::kGuessSliceBytes / 50);
    ReadingEngine engine;
    ZephanControl control{engine};
    for (bool userPicks : {false, true}) {
        SCOPED_TRACE(userPicks ? "the user picks feet first" : "the guess comes in");
        InputMeshModal modal(control, path);
        modal.show();
        bool guessingWhenProbed = false;
        QTimer::singleShot(0, &modal, [&] {
            guessingWhenProbed = modal.guessing();
            if (userPicks) QTest::mouseClick(modal.unitPicker()->button(4), Qt::LeftButton);
        });
        EXPECT_EQ(modal.currentUnit(), zp::UnitLength::Millimeter) << "millimetre until the guess is in";
        ASSERT_TRUE(spinUntil([&] { return !modal.guessing(); }));
        EXPECT_TRUE(guessingWhenProbed) << "the whole file was read in one turn";
        EXPECT_EQ(modal.currentUnit(), userPicks ? zp::UnitLength::Foot : zp::UnitLength::Meter);
    }
}

TEST_F(MeshModalTest, CancelImportsNothing) {
    auto modal = open();
    QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(modal->isVisible());
    EXPECT_EQ(modal->result(), QDialog::Rejected);
    EXPECT_TRUE(engine.imports().empty());
}

}  // namespace
