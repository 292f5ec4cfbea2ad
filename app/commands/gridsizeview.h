// The label of the info bar's unit button: the grid step over its unit, both bold
// at 12 points on one line. A step too long for the button is drawn smaller (down
// to a fifth of the size) rather than wrapped or cut.
#pragma once

#include "app/shell/colorscheme.h"

#include <QWidget>

class ZephanControl;

// One line of text that shrinks to fit its width.
class ShrinkingLabel : public QWidget {
public:
    static constexpr qreal kMinimumScale = 0.2;

    explicit ShrinkingLabel(QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(QString text);
    void setColor(QColor const& color);
    // The pixel size the text is drawn at in the current width.
    qreal fittedPixelSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

class GridSizeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 60;

    GridSizeView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    ShrinkingLabel* stepLabel() const { return step_; }
    ShrinkingLabel* unitLabel() const { return unit_; }

private:
    void refresh();

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    ShrinkingLabel* step_;
    ShrinkingLabel* unit_;
};
