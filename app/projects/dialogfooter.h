// The footer the export and import dialogs share: a divider, then Cancel and the
// dialog's main action at the trailing end, the action filled with the accent.
#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

struct DialogFooter {
    QPushButton* cancel;
    QPushButton* action;
};

// Appends the footer to column; owner becomes the buttons' parent.
DialogFooter addDialogFooter(QVBoxLayout& column, QWidget& owner, QString const& actionText);
