// The menu titles' mnemonics: one letter each, the first free one, the text otherwise
// as it was; and F10 opening the first menu of the bar.
#include "app/commands/menumnemonics.h"

#include <QMenuBar>
#include <QMainWindow>
#include <QShortcut>

#include <gtest/gtest.h>

namespace {

// Within a case the titles are marked from left to right and share one list of taken letters, so
// an earlier menu wins a contested letter.
TEST(MenuMnemonics, EachTitleTakesItsFirstFreeLetter) {
    struct Case {
        const char* what;
        QStringList titles;
        QStringList marked;
    };
    // Morvel has M, so Modelling moves on to its second letter and becomes "M&odelling". Case
    // doesn't make a letter free: "format" after "File" loses its f and takes o. A lone ampersand
    // would itself be read by Qt as a mnemonic marker, so the one in "Draw & Cut" comes back
    // doubled. "ab" after "Ab" and "Ba" finds both letters gone and stays unmarked.
    const Case cases[] = {
        {"English", {"Morvel", "File", "Edit", "View", "Sketch", "Modelling", "Transform", "Help"},
         {"&Morvel", "&File", "&Edit", "&View", "&Sketch", "M&odelling", "&Transform", "&Help"}},
        {"German", {"Morvel", "Datei", "Bearbeiten", "Ansicht", "Skizze", "Modellieren", "Transformieren", "Hilfe"},
         {"&Morvel", "&Datei", "&Bearbeiten", "&Ansicht", "&Skizze", "M&odellieren", "&Transformieren", "&Hilfe"}},
        {"a letter taken in another case", {"File", "format"}, {"&File", "f&ormat"}},
        {"an ampersand of the text", {"Draw & Cut"}, {"&Draw && Cut"}},
        {"no Latin letter", {"ファイル", "編集"}, {"ファイル", "編集"}},
        {"every letter taken", {"Ab", "Ba", "ab"}, {"&Ab", "&Ba", "ab"}},
        {"a digit", {"3D", "D"}, {"&3D", "&D"}},
    };
    for (auto const& c : cases) {
        // Both lists start empty for each case; letters carried over would shift every later
        // result.
        QStringList taken, marked;
        for (auto const& title : c.titles) marked << withMnemonic(title, taken);
        EXPECT_EQ(marked, c.marked) << c.what;
    }
}

TEST(MenuMnemonics, ATitleMarkedInItsTranslationKeepsItsLetterAndTheOthersAvoidIt) {
    EXPECT_EQ(mnemonicOf(QStringLiteral("Mo&delling")), QChar(u'd'));
    EXPECT_EQ(mnemonicOf(QStringLiteral("ファイル(&F)")), QChar(u'f'));
    // A doubled ampersand is a literal one and marks nothing, so the search has to step over the
    // pair to find the c in the next line.
    EXPECT_EQ(mnemonicOf(QStringLiteral("Draw && Cut")), std::nullopt);
    EXPECT_EQ(mnemonicOf(QStringLiteral("Draw && &Cut")), QChar(u'c'));

    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Rendering"));
    window.menuBar()->addMenu(QStringLiteral("&Render"));
    // Rendering stands first but has no mark, while "&Render" arrives with R claimed. The marked
    // title is honoured before letters are handed out, so Rendering falls to e.
    offerMenusToKeyboard(*window.menuBar(), window);
    QStringList titles;
    for (QAction* title : window.menuBar()->actions()) titles << title->text();
    EXPECT_EQ(titles, (QStringList{"R&endering", "&Render"}));
}

TEST(MenuMnemonics, F10OpensTheFirstMenuThatCanOpen) {
    QMainWindow window;
    QMenu* disabled = window.menuBar()->addMenu(QStringLiteral("Sketch"));
    disabled->menuAction()->setEnabled(false);
    // The disabled menu is given an entry, so it can only be passed over for being disabled and
    // not for being empty.
    disabled->addAction(QStringLiteral("Segment"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("New Project"));
    offerMenusToKeyboard(*window.menuBar(), window);
    EXPECT_EQ(file->title(), QStringLiteral("&File"));

    auto* f10 = window.findChild<QShortcut*>(QStringLiteral("openMenusShortcut"));
    ASSERT_NE(f10, nullptr);
    EXPECT_EQ(f10->key(), QKeySequence(Qt::Key_F10));
    window.show();
    // The signal is emitted directly, so the test doesn't depend on the platform delivering a key
    // press; the binding to F10 is checked separately above.
    emit f10->activated();
    EXPECT_EQ(window.menuBar()->activeAction(), file->menuAction());
    // Closes the popup that F10 opened before the window is destroyed.
    file->hide();
}

}  // namespace
