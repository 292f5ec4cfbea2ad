#include "app/shell/interimcontrols.h"

#include "app/shell/glass.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct ToolButton {
    const char* label;
    const char* name;
    int mode;  // -1: the sub-mode alone
    int subMode;
    const char* shortcut;  // none: the menu bar carries the keys S and E
};

constexpr ToolButton kButtons[] = {
    {"Sketch", "interimSketch", 1, 14, nullptr},
    {"Rectangle", "interimRectangle", -1, 4, nullptr},
    {"Extrude", "interimExtrude", 2, 17, nullptr},
    {"Done", "interimDone", 0, 14, nullptr},
};

}  // namespace

InterimToolButtons::InterimToolButtons(EngineCalls& engine, ZephanControl& control, QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control) {
    setObjectName(QStringLiteral("InterimToolButtons"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 14, 10, 14);
    for (auto const& b : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.label), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (b.shortcut) {
            button->setShortcut(QKeySequence(QString::fromLatin1(b.shortcut)));
            button->setToolTip(QString::fromLatin1(b.label) + QLatin1Char(' ') + QString::fromLatin1(b.shortcut));
        }
        connect(button, &QPushButton::clicked, this, [this, b] {
            if (b.mode < 0)
                engine_.setSubMode(b.subMode);
            else
                engine_.setInputModeAndSubMode(b.mode, b.subMode);
            refresh();
        });
        column->addWidget(button);
    }
    connect(&control_, &ZephanControl::modeChanged, this, &InterimToolButtons::refresh);
    connect(&control_, &ZephanControl::subModeChanged, this, &InterimToolButtons::refresh);
    refresh();
}

void InterimToolButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The bar's look follows the palette; the side controls bring their own scheme later.
    const bool dark = palette().color(QPalette::Window).lightness() < palette().color(QPalette::WindowText).lightness();
    QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintGlass(painter, area, GlassKind::Panel, dark ? ColorScheme::Dark : ColorScheme::Light);
}

void InterimToolButtons::refresh() {
    for (auto const& b : kButtons) {
        auto* button = findChild<QPushButton*>(QString::fromLatin1(b.name));
        const bool current = b.mode < 0 ? (control_.mode() == 1 && control_.subMode() == b.subMode)
                                        : (control_.mode() == b.mode && b.mode != 0);
        button->setChecked(current);
    }
}
