/*
 * Shows a row of checkable buttons with one chosen, and keeps the keyboard focus on the chosen
 * one. An exclusive button group holds the choice, with each button's position as its id. Arrow
 * keys are turned into clicks, so mouse and keyboard report through the same signal, while
 * setCurrentIndex changes the choice without reporting it. The picker filters its buttons' events
 * to steer focus and arrows before the buttons handle them.
 */
#include "app/projects/segmentedpicker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(QStringList const& texts, int current, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SegmentedPicker"));
    // The chosen segment stands out in the accent colour, as a segmented control's does.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); background: palette(button); padding: 3px 10px; }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border-color: palette(highlight); }"
        "QToolButton:disabled { color: palette(mid); }"
        "QToolButton:checked:disabled { background: palette(midlight); color: palette(dark); }"
        // The segment under the keyboard is ringed, on the accent too.
        "QToolButton:focus { border: 2px solid palette(highlight); padding: 2px 9px; }"
        "QToolButton:checked:focus { border-color: palette(dark); }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group_.setExclusive(true);
    for (int i = 0; i < texts.size(); ++i) {
        auto* choice = new QToolButton(this);
        choice->setText(texts[i]);
        choice->setCheckable(true);
        choice->setAutoRaise(false);
        choice->setToolButtonStyle(Qt::ToolButtonTextOnly);
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        choice->setMinimumHeight(26);
        choice->setFocusPolicy(Qt::StrongFocus);
        choice->installEventFilter(this);
        group_.addButton(choice, i);
        row->addWidget(choice);
    }
    setCurrentIndex(current);
    // Clicks alone are reported, including one on the segment already chosen. The toggle signal
    // below also comes when code sets the choice, so the focus follows in both cases.
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedPicker::currentIndexChanged);
    connect(&group_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) keepFocusOnChosen();
    });
}

void SegmentedPicker::setCurrentIndex(int index) {
    // An index without a button leaves the choice as it was.
    if (auto* choice = group_.button(index)) choice->setChecked(true);
}

void SegmentedPicker::keepFocusOnChosen() {
    QAbstractButton* chosen = group_.checkedButton();
    QWidget* focused = QApplication::focusWidget();
    // Focus moves only from one segment to another; it is never drawn in from elsewhere in the
    // window.
    if (!chosen || chosen == focused || !focused || focused->parentWidget() != this) return;
    if (!group_.buttons().contains(static_cast<QAbstractButton*>(focused))) return;
    chosen->setFocus(Qt::OtherFocusReason);
}

QAbstractButton* SegmentedPicker::beside(int step) const {
    // Disabled segments are passed over: from 1 with 2 disabled, a step of 1 returns 3. The step
    // must not be 0, which would never get past a disabled segment.
    for (int index = currentIndex() + step; index >= 0 && index < count(); index += step)
        if (QAbstractButton* choice = group_.button(index); choice->isEnabled()) return choice;
    return nullptr;
}

bool SegmentedPicker::eventFilter(QObject* watched, QEvent* event) {
    auto* choice = qobject_cast<QAbstractButton*>(watched);
    if (!choice || choice->parentWidget() != this) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // A click on another segment chooses it as it is let go; until then the ring stays put.
        QAbstractButton* chosen = group_.checkedButton();
        // A disabled chosen segment cannot take the focus, so the focus then stays where it
        // arrived.
        if (!chosen || choice->isChecked() || !chosen->isEnabled()) return false;
        // This brings a second FocusIn through the filter, for the chosen segment, which the check
        // above lets pass.
        chosen->setFocus(static_cast<QFocusEvent*>(event)->reason());
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // In a right-to-left layout segment 0 is at the right, so Left leads to higher indexes.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    switch (key.key()) {
    case Qt::Key_Left: step = mirrored ? 1 : -1; break;
    case Qt::Key_Right: step = mirrored ? -1 : 1; break;
    case Qt::Key_Up: step = -1; break;
    case Qt::Key_Down: step = 1; break;
    default: return false;
    }
    // Past either end the choice stays.
    if (QAbstractButton* next = beside(step)) next->click();
    // Consumed even when nothing moved; otherwise the button's own arrow handling could carry the
    // focus away.
    return true;
}
