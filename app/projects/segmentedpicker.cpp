#include "app/projects/segmentedpicker.h"

#include <QHBoxLayout>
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
        group_.addButton(choice, i);
        row->addWidget(choice);
    }
    setCurrentIndex(current);
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedPicker::currentIndexChanged);
}

void SegmentedPicker::setCurrentIndex(int index) {
    if (auto* choice = group_.button(index)) choice->setChecked(true);
}
