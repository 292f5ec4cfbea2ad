// Committing, refusing and giving up an edit of a project's name.
#include "app/projects/projectnamefield.h"

#include "engine/projectname.h"

#include <QKeyEvent>

// The field counts UTF-16 units, never more than the characters the store keeps.
ProjectNameField::ProjectNameField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(int(zp::kMostProjectNameCharacters));
}

void ProjectNameField::startEditing(QString const& name) {
    started_ = name;
    setText(name);
}

bool ProjectNameField::event(QEvent* event) {
    // Escape is this field's while it has the keyboard, not a shortcut of the window's.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void ProjectNameField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A blank name would show as a tile without a label and name exported files ".mvl".
        const QString typed = text();
        if (typed.trimmed().isEmpty()) return giveUp();
        started_ = typed;
        emit submitted(typed);
        emit left();
        return;
    }
    case Qt::Key_Escape: return giveUp();
    default: QLineEdit::keyPressEvent(event);
    }
}

void ProjectNameField::giveUp() {
    setText(started_);
    emit left();
}
