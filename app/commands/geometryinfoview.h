// The geometry readout: a pill on glass with the measurement the engine reports for
// the current selection, an optional image before it. A click pulses the pill and
// puts the measurement's copy text on the clipboard. Shown only while the
// controller holds a measurement.
#pragma once

#include "app/shell/colorscheme.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>

class QVariantAnimation;
class ZephanControl;

class GeometryInfoView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    static constexpr int kHeight = 44;
    static constexpr int kSidePadding = 20;
    static constexpr int kImageSize = 20;
    static constexpr qreal kPulseScale = 1.01;
    // Room around the pill for its pulse.
    static constexpr int kPulseMargin = 3;

    GeometryInfoView(ZephanControl& control, ColorSchemeWatcher& scheme, qreal scale = 1.0,
                     QWidget* parent = nullptr);

    qreal scale() const { return scale_; }
    void setScale(qreal scale);
    // The pill inside the widget, unscaled.
    QRect pillRect() const;
    // What the pill shows; empty while nothing is measured.
    QString text() const { return text_; }
    bool hasImage() const { return !image_.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void pulse();

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    qreal scale_;
    QString text_;
    QIcon image_;
    QVariantAnimation* grow_;
    QVariantAnimation* settle_;
    QTimer settleDelay_;
};
