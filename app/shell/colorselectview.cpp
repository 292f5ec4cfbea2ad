/*
 * Joins the grid, the colour well and the palette around the one colour held by ZephanControl. A
 * pick in any of them is written to the control alone; when the control reports a change,
 * pickerColorChanged updates all three and passes the colour to the engine if it differs from the
 * last one seen. The well keeps an open dialog in step in both directions without turning an
 * update into a new pick. "Done" asks the engine to confirm.
 */
#include "app/shell/colorselectview.h"

#include "app/shell/assets.h"
#include "app/shell/colorgridpicker.h"
#include "app/shell/hexcolor.h"
#include "app/shell/predefinedcolorsview.h"
#include "engine/localization.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

ColorWell::ColorWell(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("ColorWell"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumSize(36, 24);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &ColorWell::openDialog);
}

ColorWell::~ColorWell() {
    if (dialog_) {
        // The dialog belongs to the window, not to the well, so it has to be closed here.
        // Disconnecting first keeps a late colour change from calling into a well that is being
        // destroyed.
        dialog_->disconnect(this);
        dialog_->close();
    }
}

void ColorWell::setColor(QColor const& color) {
    color_ = color;
    if (dialog_ && !sameColor(dialog_->currentColor(), color)) {
        // An update from outside is not a pick, so the dialog's signals are held back while its
        // colour is set. The comparison above leaves the dialog untouched when it was itself the
        // source.
        const QSignalBlocker quiet(dialog_);
        dialog_->setCurrentColor(color);
    }
    update();
}

void ColorWell::openDialog() {
    // The dialog deletes itself on closing, which clears the QPointer; the next click then builds
    // a new one from the current colour. One that is still open is only brought to the front.
    if (!dialog_) {
        dialog_ = new QColorDialog(color_, window());
        dialog_->setObjectName(QStringLiteral("ColorDialog"));
        dialog_->setOption(QColorDialog::ShowAlphaChannel, false);
        // With no buttons there is nothing to accept or cancel: each change in the dialog takes
        // effect at once.
        dialog_->setOption(QColorDialog::NoButtons, true);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog_, &QColorDialog::currentColorChanged, this, [this](QColor const& color) {
            if (!color.isValid() || sameColor(color, color_)) return;
            // Stored before the signal, so that when the colour comes back through setColor the
            // well and its dialog already agree.
            color_ = color;
            update();
            emit colorPicked(color);
        });
    }
    dialog_->show();
    dialog_->raise();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(frame, 5, 5);
    QPainterPath swatch;
    swatch.addRoundedRect(frame.adjusted(4, 4, -4, -4), 3, 3);
    // The well shows white while it holds no valid colour.
    painter.fillPath(swatch, color_.isValid() ? color_ : QColor(Qt::white));
}

ColorSelectView::ColorSelectView(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme,
                                 UserSettings& settings, QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control), scheme_(scheme), shown_(control.pickerColor()),
      grid_(new ColorGridPicker(10, 10, this)), well_(new ColorWell(this)),
      presets_(new PredefinedColorsView(settings, this)),
      done_(new QPushButton(QString::fromStdString(Localization::localized("Done")), this)) {
    setObjectName(QStringLiteral("ColorSelectView"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(8);
    column->addWidget(grid_, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(well_, 1, Qt::AlignLeading | Qt::AlignVCenter);
    row->addStretch(0);
    auto* presetsFrame = new QVBoxLayout;
    presetsFrame->setContentsMargins(5, 5, 5, 5);
    presetsFrame->addWidget(presets_);
    row->addLayout(presetsFrame);
    column->addLayout(row);
    done_->setObjectName(QStringLiteral("colorPickerDone"));
    done_->setDefault(true);
    done_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(done_);
    // The panel always has the size its layout asks for and cannot be resized by hand.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The parts get the starting colour before anything is connected, and shown_ already holds it,
    // so opening the panel sends nothing to the engine.
    grid_->setSelectedColor(shown_);
    well_->setColor(shown_);
    presets_->setSelectedColor(shown_);
    auto write = [this](QColor const& color) { control_.setPickerColorValue(color); };
    connect(grid_, &ColorGridPicker::colorPicked, this, write);
    connect(well_, &ColorWell::colorPicked, this, write);
    connect(presets_, &PredefinedColorsView::colorPicked, this, write);
    connect(&control_, &ZephanControl::pickerColorChanged, this, &ColorSelectView::pickerColorChanged);
    connect(done_, &QPushButton::clicked, this, [this] { engine_.confirm(); });
    // The background colour is looked up at each paint, so a repaint is enough to follow the
    // scheme.
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
}

void ColorSelectView::pickerColorChanged() {
    const QColor color = control_.pickerColor();
    grid_->setSelectedColor(color);
    well_->setColor(color);
    presets_->setSelectedColor(color);
    if (sameColor(color, shown_)) return;
    // Stored before the engine is called: if that call leads to another change with the same
    // colour, the check above stops it.
    shown_ = color;
    engine_.setColorFromColorPicker(float3Of(color));
}

void ColorSelectView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A one-point shadow all round, then the panel.
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.33f);
    painter.setPen(QPen(shadow, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The pen is 1.5 wide on a path 0.25 outside the panel, so it reaches 1 point out, exactly the
    // margin left above, and 0.5 in. The panel, painted afterwards, covers the inner part.
    painter.drawRoundedRect(panel.adjusted(-0.25, -0.25, 0.25, 0.25), 5.5, 5.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Assets::color(AssetColor::mvlBackground, scheme_.scheme()));
    painter.drawRoundedRect(panel, 5, 5);
}
