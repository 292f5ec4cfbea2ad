// The keyboard's way into a menu bar drawn in the window: each title gets a mnemonic
// (Alt and its letter) of its own, and F10 opens the first menu.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QMenuBar;
class QWidget;

// The title with "&" before its first letter or digit that no title in taken has;
// an "&" of the text itself is doubled. Unchanged when every such character is taken.
QString withMnemonic(QString const& title, QStringList& taken);

// The letter "&" marks in text, lower case; none when it has no mnemonic.
std::optional<QChar> mnemonicOf(QString const& text);

// Marks the bar's titles that have no mnemonic yet and gives the window F10; the
// titles read as before.
void offerMenusToKeyboard(QMenuBar& bar, QWidget& window);
