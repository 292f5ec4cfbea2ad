// The release notes: their text, their look, the window and the show-once rule.
#include "app/services/markdownhtml.h"
#include "app/services/whatsnew.h"
#include "tests/app/services/shots.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the release notes from a Markdown file on disk to a window that scrolls. Helpers write
// note files into temporary folders, find headings in the laid-out document and measure the scroll
// bar; the tests use them on the Markdown reader, the HTML conversion, the view and the window's
// owner. The views are built with this function as their theme, so expected colours come from the
// same source as the painted ones. The window tests share a fixture whose settings outlast a
// single WhatsNew object, so a second object can play the next start of the program.
QColor colorOf(std::string_view name) {
    if (name == "mvlPrimary") return QColor(0x1e, 0x6f, 0xd9);
    if (name == "mvlSystemGrey") return QColor(0x8e, 0x8e, 0x93);
    if (name == "mvlSystemGrey6") return QColor(0xf2, 0xf2, 0xf7);
    if (name == "mvlForeground") return QColor(0x1c, 0x1c, 0x1e);
    return QColor(0xff, 0xff, 0xff);
}

// WriteOnly truncates, so writing the same name again replaces the old notes. The file is closed
// as the function returns, which puts the bytes on disk before the caller reads the path. A failed
// open is recorded as a failure, but the path is returned all the same.
QString write(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(ReleaseNotes, VersionTextNamesMissingParts) {
    struct Case {
        std::optional<QString> shortVersion, build;
        const char* text;
    };
    // The two parts are filled in independently: a missing short version becomes x.x.x and a
    // missing build becomes a question mark, with the dash kept in all four cases.
    for (const Case& c : {Case{"2.1.0", "57", "2.1.0-57"}, Case{"2.1.0", std::nullopt, "2.1.0-?"},
                          Case{std::nullopt, "57", "x.x.x-57"}, Case{std::nullopt, std::nullopt, "x.x.x-?"}})
        EXPECT_EQ((BundleVersion{c.shortVersion, c.build}.text()), QString::fromLatin1(c.text));
}

TEST(ReleaseNotes, EveryVersionPlaceholderIsReplacedAndUnreadableFilesGiveTheHeading) {
    QTemporaryDir folder;
    const BundleVersion version{"2.1.0", "57"};
    // The placeholder stands twice, so replacing the first one alone would fail, and the ü shows
    // that the bytes are read as UTF-8.
    const QString notes = write(folder, "notes.md", "# Morvel $version\n\nBuilt as $version. ü\n");
    EXPECT_EQ(releaseNotesMarkdown(notes, version), QString::fromUtf8("# Morvel 2.1.0-57\n\nBuilt as 2.1.0-57. ü\n"));
    const QString heading = "# What's New In Morvel";
    EXPECT_EQ(releaseNotesMarkdown(std::nullopt, version), heading);
    EXPECT_EQ(releaseNotesMarkdown(folder.filePath("absent.md"), version), heading);
    EXPECT_EQ(releaseNotesMarkdown(folder.path(), version), heading);  // a folder cannot be read as text
    // In UTF-8 the byte e9 opens a sequence of three bytes, and the newline after it cannot
    // continue one, so the text is invalid and the heading is given instead of a damaged word.
    EXPECT_EQ(releaseNotesMarkdown(write(folder, "latin1.md", "# Caf\xe9\n"), version), heading);
}

TEST(ReleaseNotes, MarkdownKeepsItsStructureAndDropsRawHtmlAndScriptLinks) {
    const QString html = markdownToHtml(
        "# Title\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n~~old~~ and https://example.org\n\n"
        "- [x] done\n\n<script>alert(1)</script>\n\n[click](javascript:alert(1))\n");
    EXPECT_TRUE(html.contains("<h1>Title</h1>"));
    EXPECT_TRUE(html.contains("<table>"));
    EXPECT_TRUE(html.contains("<del>old</del>"));
    EXPECT_TRUE(html.contains("<a href=\"https://example.org\">"));
    EXPECT_TRUE(html.contains("checkbox"));
    // The opening tag and the link's scheme are what must be gone; the words of the script or the
    // link may stay as plain text.
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("javascript:"));
}

// The heading of the given level in the view's document.
QTextBlock headingBlock(QTextDocument* document, int level) {
    // Takes the first match in document order. Without a match the block returned is invalid and
    // its text is empty, so callers check isValid() before they read a fragment.
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == level) return b;
    return {};
}

TEST(ReleaseNotes, TheThemeStylesLevelFiveHeadingsAndLeavesLevelFourAlone) {
    WhatIsNewView view("#### Four\n\n##### Five\n\nText with [a link](https://example.org).\n", colorOf);
    QTextDocument* document = view.notes()->document();
    const QTextBlock five = headingBlock(document, 5);
    ASSERT_TRUE(five.isValid());
    // The character format is read from the first run of text in the heading, since that is where
    // colour, size and weight are applied to letters.
    const QTextCharFormat fiveText = five.begin().fragment().charFormat();
    EXPECT_EQ(fiveText.foreground().color(), colorOf("mvlSystemGrey"));
    // 0.8 times 16 is 12.8, which comes out as 13 whole pixels.
    EXPECT_EQ(fiveText.font().pixelSize(), 13);  // 0.8 of 16
    EXPECT_LT(fiveText.fontWeight(), int(QFont::Bold));

    const QTextBlock four = headingBlock(document, 4);
    ASSERT_TRUE(four.isValid());
    const QTextCharFormat fourText = four.begin().fragment().charFormat();
    EXPECT_NE(fourText.foreground().color(), colorOf("mvlSystemGrey"));
    EXPECT_GE(fourText.fontWeight(), int(QFont::Bold));

    // The blocks follow each other as Four, Five, paragraph, so two steps from the level four
    // heading reach the paragraph.
    const QTextBlock paragraph = four.next().next();
    EXPECT_EQ(paragraph.blockFormat().bottomMargin(), 16);
    EXPECT_EQ(paragraph.blockFormat().topMargin(), 0);
}

class WhatsNewWindow : public ::testing::Test {
protected:
    // The folder is declared first because the settings and the notes below are created inside it;
    // it is also destroyed last, after the settings file is no longer in use.
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    QString notes = write(folder, "WhatIsNewInMorvel.md", "# Morvel $version\n");

    // Each call makes a new object over the same settings, as a restart would. The build stays 57,
    // so tests vary just the short version and the notes file.
    std::unique_ptr<WhatsNew> whatsNew(std::optional<QString> version, std::optional<QString> file) {
        WhatsNew::Places places;
        places.notesFile = std::move(file);
        places.version = {std::move(version), "57"};
        places.colorOf = colorOf;
        return std::make_unique<WhatsNew>(settings, std::move(places));
    }
};

TEST_F(WhatsNewWindow, EachVersionOpensItOnceAndADowngradeAgain) {
    auto first = whatsNew("2.1.0", notes);
    first->showIfNeeded();
    ASSERT_NE(first->window(), nullptr);
    EXPECT_TRUE(first->window()->isVisible());
    // What is remembered is the short version without its build: 2.1.0, while the text shows
    // 2.1.0-57.
    EXPECT_EQ(settings.text("WhatsNewVersion"), "2.1.0");
    EXPECT_TRUE(first->view()->notes()->toPlainText().contains("Morvel 2.1.0-57"));

    auto nextStart = whatsNew("2.1.0", notes);
    nextStart->showIfNeeded();
    // No window is even created when the version is already stored, so the pointer is null and not
    // merely that of a hidden window.
    EXPECT_EQ(nextStart->window(), nullptr);

    // 2.0.9 is lower than the stored 2.1.0 and still opens the notes, so a lower version counts as
    // a change too, and it then replaces the stored one.
    auto downgrade = whatsNew("2.0.9", notes);
    downgrade->showIfNeeded();
    EXPECT_NE(downgrade->window(), nullptr);
    EXPECT_EQ(settings.text("WhatsNewVersion"), "2.0.9");
}

TEST_F(WhatsNewWindow, WithoutNotesNothingOpensButTheVersionIsRemembered) {
    auto w = whatsNew("2.1.0", std::nullopt);
    w->showIfNeeded();
    EXPECT_EQ(w->window(), nullptr);
    EXPECT_EQ(settings.text("WhatsNewVersion"), "2.1.0");
    // Asking for the window directly makes no difference: with no notes file there is no window,
    // although releaseNotesMarkdown would give a heading for the same case.
    w->showWindow();
    EXPECT_EQ(w->window(), nullptr);
}

TEST_F(WhatsNewWindow, WithoutAVersionAFreshInstallationShowsNothing) {
    auto w = whatsNew(std::nullopt, notes);
    w->showIfNeeded();
    EXPECT_EQ(w->window(), nullptr);
    // With no short version there is nothing to remember, so the key must stay absent and not be
    // stored as an empty text.
    EXPECT_FALSE(settings.contains("WhatsNewVersion"));
}

TEST(ReleaseNotes, TheProgramsOwnNotesRender) {
    // The source folder is joined to the path at compile time, so the real notes are read from the
    // source tree and not from a copy made for the test.
    const QString path = QStringLiteral(MORVEL_SOURCE_DIR "/resources/WhatIsNewInMorvel.md");
    const QString markdown = releaseNotesMarkdown(path, {"0.1", "42"});
    EXPECT_TRUE(markdown.contains("0.1-42"));
    EXPECT_FALSE(markdown.contains("$version"));
    WhatIsNewView view(markdown, colorOf);
    view.show();
    saveShot(&view, "whatsnew");
    EXPECT_TRUE(headingBlock(view.notes()->document(), 1).text().contains("0.1-42"));
}

TEST_F(WhatsNewWindow, OneWindowThatContinueHidesAndTheCommandShowsAgain) {
    auto w = whatsNew("2.1.0", notes);
    w->showWindow();
    // The pointer is kept to prove below that hiding and showing again reuse this very window.
    QWidget* window = w->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "What's New In Morvel");
    EXPECT_EQ(w->view()->size(), QSize(800, 600));
    EXPECT_EQ(w->view()->continueButton()->text(), "Continue");
    EXPECT_EQ(w->view()->continueButton()->size(), QSize(200, 30));
    w->showWindow();
    EXPECT_EQ(w->window(), window);

    w->view()->continueButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(w->window(), window);  // hidden, not gone
    w->showWindow();
    EXPECT_EQ(w->window(), window);
    EXPECT_TRUE(window->isVisible());
    // Opening again must not stack a second view in the window, so exactly one is found after
    // three openings.
    EXPECT_EQ(window->findChildren<WhatIsNewView*>().size(), 1);
    // The notes are read again at each opening.
    write(folder, "WhatIsNewInMorvel.md", "# Changed\n");
    // The window is still visible here, so the notes are read again even when the call has nothing
    // to bring back on screen.
    w->showWindow();
    EXPECT_TRUE(w->view()->notes()->toPlainText().contains("Changed"));
}

}  // namespace

namespace {

// Where the bar's handle is, as a share of its groove: 0 at the top, 1 at the bottom.
double handlePlace(QScrollBar* bar) {
    // QScrollBar keeps its own initStyleOption() protected, so the option is filled by hand from
    // the public getters before the style is asked for the rectangles.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    // The room is how far the handle can travel. With a groove 500 high, a handle 100 high and the
    // handle's top 200 below the groove's, the share is 200 / 400 = 0.5. A handle that fills the
    // groove has no room and gives 0 instead of a division by zero.
    const int room = groove.height() - handle.height();
    return room > 0 ? double(handle.top() - groove.top()) / room : 0;
}

// The bar's slider and groove rectangles at its present value.
std::pair<QRect, QRect> sliderAndGroove(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    auto* style = bar->style();
    return {style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar),
            style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar)};
}

int meanGrey(const QImage& image, const QRect& area) {
    // QRect's bottom() and right() are the last pixels inside, hence the <= in both loops. An
    // empty area gives 0, which reads as black, so the caller makes sure that its area has some
    // height.
    long sum = 0, count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++count) sum += qGray(image.pixel(x, y));
    return count ? int(sum / count) : 0;
}

TEST(ReleaseNotes, TheNotesScrollAsAnyTextViewDoes) {
    QString markdown = QStringLiteral("# First\n\n");
    // Sixty paragraphs make the text taller than the view; without a range to scroll the rest of
    // the test would mean nothing, which the assertion on the maximum guards.
    for (int i = 0; i < 60; ++i) markdown += QStringLiteral("Line %1 of the notes.\n\n").arg(i);
    markdown += QStringLiteral("Last words.\n");
    WhatIsNewView view(markdown, colorOf);
    view.show();
    // The bar's range and the layout are read just below, so pending show and resize events have
    // to run first.
    QApplication::processEvents();
    QTextBrowser* notes = view.notes();
    QScrollBar* bar = notes->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The paragraph under a point 20 pixels in from the viewport's corner stands for what the
    // reader sees at the top.
    auto firstShown = [&] { return notes->cursorForPosition(QPoint(20, 20)).block().text(); };

    // At the start: the top of the notes, the handle at the top of its groove.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(firstShown(), "First");
    EXPECT_NEAR(handlePlace(bar), 0, 0.05);
    saveShot(&view, "whatsnew-scroll-top");
    // The handle is what stands out of the groove: darker than the groove it leaves free.
    {
        const auto [slider, groove] = sliderAndGroove(bar);
        const QImage drawn = bar->grab().toImage();
        // Three pixels are cut off on each side to keep the handle's edges out of the mean.
        const QRect inside = slider.adjusted(3, 3, -3, -3);
        // The handle is at the top, so the free groove lies below it. With the slider's bottom at
        // 100 and the groove's at 500, the area starts at 104, is 392 high and ends at 495, clear
        // of both edges.
        const QRect free(groove.left() + 3, slider.bottom() + 4, groove.width() - 6, groove.bottom() - slider.bottom() - 8);
        ASSERT_GT(free.height(), 10);
        // The handle must be darker by more than 30 of the 255 grey levels, so a barely visible
        // difference does not pass.
        EXPECT_LT(meanGrey(drawn, inside) + 30, meanGrey(drawn, free))
            << "handle " << meanGrey(drawn, inside) << ", groove " << meanGrey(drawn, free);
    }

    // The handle dragged down: the handle goes down and the text up, towards its end.
    const QRect handleAt = [&] {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    }();
    // The press has to land on the handle itself; on the groove it would not begin a drag.
    const QPoint grab = handleAt.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    for (int step = 1; step <= 10; ++step) {
        // The moves are built by hand so that they report the left button as held, as in a drag.
        // Ten steps of 40 pixels end 400 below the point of the press.
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(0, step * 40)),
                         bar->mapToGlobal(QPointF(grab + QPoint(0, step * 40))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(0, 400));
    QApplication::processEvents();
    EXPECT_GT(bar->value(), bar->maximum() / 2);
    EXPECT_GT(handlePlace(bar), 0.5);
    EXPECT_NE(firstShown(), "First");
    EXPECT_TRUE(firstShown().startsWith("Line ")) << firstShown().toStdString();
    saveShot(&view, "whatsnew-scroll-dragged");
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty list, which the size checks in the test below turn
// into a failure.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

TEST(ReleaseNotes, EveryLanguageOfTheCatalogueHasNotesOfItsOwnInTheSameShape) {
    EXPECT_EQ(releaseNotesFileName("en"), "WhatIsNewInMorvel.md");
    EXPECT_EQ(releaseNotesFileName(""), "WhatIsNewInMorvel.md");
    const QString folder = QStringLiteral(MORVEL_SOURCE_DIR "/resources/");
    const QStringList english = linesOf(folder + releaseNotesFileName("en"));
    ASSERT_GT(english.size(), 3);
    // Keeps the marks and drops the words: a line "## New tools" becomes "##". Translations can so
    // be compared by the level and order of their headings.
    auto headings = [](const QStringList& lines) {
        QStringList marks;
        for (const QString& line : lines)
            if (line.startsWith('#')) marks << line.section(' ', 0, 0);
        return marks;
    };
    for (const char* code : {"de", "it", "ja", "es", "fr"}) {
        const QString name = releaseNotesFileName(code);
        EXPECT_EQ(name, QStringLiteral("WhatIsNewInMorvel.%1.md").arg(code));
        const QStringList lines = linesOf(folder + name);
        ASSERT_GT(lines.size(), 3) << code;
        EXPECT_EQ(lines.join('\n').count("$version"), english.join('\n').count("$version")) << code;
        EXPECT_EQ(headings(lines), headings(english)) << code;
        // Index 2 is the third line; the size check above makes it valid in both lists.
        EXPECT_NE(lines[2], english[2]) << code << " is not translated";
        // After the replacement the version text must occur as often as the placeholder did in the
        // English notes, so a placeholder misspelt in a translation shows up here.
        EXPECT_EQ(releaseNotesMarkdown(folder + name, {"0.1", "7"}).count("0.1-7"),
                  english.join('\n').count("$version"))
            << code;
    }
}

}  // namespace
