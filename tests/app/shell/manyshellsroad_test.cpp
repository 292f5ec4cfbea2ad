// A mesh file of 32,000 separate shells handed to the window from the project browser,
// as a second launch hands it: the window draws them, lists every one and answers a
// click in the list. The turns of the event loop are printed for the record.
#include "app/shell/appsidebar.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "tests/support/windowroadfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

using namespace zp::test;

// A binary STL of unit cubes two units apart, twelve triangles each.
bool writeSeparateCubes(QString const& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray header(80, '\0');
    const auto triangles = uint32_t(count) * 12;
    header.append(reinterpret_cast<char const*>(&triangles), 4);
    file.write(header);
    const std::array<std::array<int, 4>, 6> faces{{{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}}};
    const int side = 32;
    QByteArray body;
    body.reserve(int(triangles) * 50);
    for (int k = 0; k < count; ++k) {
        const float x = float(k % side) * 2, y = float(k / side % side) * 2, z = float(k / (side * side)) * 2;
        std::array<std::array<float, 3>, 8> corner{};
        for (int c = 0; c < 8; ++c) corner[c] = {x + float(c >> 2 & 1), y + float(c >> 1 & 1), z + float(c & 1)};
        for (auto const& f : faces)
            for (auto const& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
                std::array<float, 12> record{};  // the normal, left zero, then three corners
                for (int i = 0; i < 3; ++i) std::memcpy(&record[3 + 3 * i], corner[t[i]].data(), 12);
                body.append(reinterpret_cast<char const*>(record.data()), 48);
                body.append(2, '\0');
            }
    }
    return file.write(body) == body.size();
}

class ManyShellsRoad : public RunningMorvelTest {
protected:
    // Turns the event loop until done or the time is up, keeping the longest turn.
    bool turnUntil(std::function<bool()> const& done, int milliseconds) {
        QElapsedTimer clock, turn;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > milliseconds) return false;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            longestTurn = std::max(longestTurn, turn.elapsed());
        }
        return true;
    }
    qint64 longestTurn = 0;
};

TEST_F(ManyShellsRoad, AnStlOf32000ShellsIsListedAndTheWindowAnswersAClickInTheList) {
    ASSERT_NO_FATAL_FAILURE(startMorvel(QSize(1200, 800)));
    if (!morvel) return;
    closeWhatsNew();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("cubes.stl"));
    constexpr int shells = 32000;
    ASSERT_TRUE(writeSeparateCubes(file, shells));

    auto& control = morvel->control();
    bool imported = false;
    QElapsedTimer clock;
    clock.start();
    control.importFile(file, [&] { imported = true; });
    ASSERT_TRUE(turnUntil([&] { return imported; }, 300000)) << "the import did not end";
    const qint64 importEnded = clock.elapsed();

    // Drawn: a frame of the project's view once the document holds every shell.
    auto inDocument = [] {
        auto const& database = zp::Engine::shared().database;
        return database ? database->perform([](std::shared_ptr<zp::Database> const& d) { return d->elements.size(); })
                        : std::size_t(0);
    };
    ASSERT_TRUE(turnUntil([&] { return inDocument() == std::size_t(shells); }, 300000)) << inDocument() << " shells";
    const qint64 inDocumentAt = clock.elapsed(), longestBefore = longestTurn;
    QOpenGLWidget* view = nullptr;
    ASSERT_TRUE(turnUntil([&] { return (view = morvel->window().findChild<QOpenGLWidget*>()) != nullptr; }, 60000));
    bool drawn = false;
    QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [&] { drawn = true; });
    view->update();
    longestTurn = 0;
    ASSERT_TRUE(turnUntil([&] { return drawn; }, 120000)) << "no frame after the import";
    const qint64 drawnAt = clock.elapsed();

    auto* sidebar = morvel->window().findChild<AppSideBar*>();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(turnUntil([&] { return sidebar->items().size() == shells; }, 120000))
        << sidebar->items().size() << " rows";
    const qint64 listedAt = clock.elapsed();

    // A click on the last shell's row, scrolled into view, selects it.
    sidebar->scrollToBottom();
    QCoreApplication::processEvents();
    const AppSideBar::Item last = sidebar->items().back();
    const QRect row = sidebar->rowRect(last->zephanId());
    ASSERT_TRUE(sidebar->viewport()->rect().contains(row));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    ASSERT_TRUE(turnUntil(
        [&] { return sidebar->selectionStatus(*last) == AppSideBar::SelectionStyle::elementselected; }, 60000))
        << "the click was not answered";
    const qint64 answeredAt = clock.elapsed();
    EXPECT_EQ(control.activeSelectedIds().size(), 1u);

    std::printf("%d shells: import ended %lld ms, in the document +%lld ms, drawn +%lld ms, listed +%lld ms, click "
                "answered +%lld ms after the drawing; longest turn %lld ms before the document held them all, "
                "%lld ms since\n",
                shells, importEnded, inDocumentAt - importEnded, drawnAt - inDocumentAt, listedAt - drawnAt,
                answeredAt - drawnAt, longestBefore, longestTurn);
}

}  // namespace
