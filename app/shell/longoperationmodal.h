// The long-operation sheet: while the controller holds a long operation, a card
// with the operation's title, a turning spinner and the latest progress text covers
// the window's content. Clicks and keys (shortcuts too) end on it; only the
// controller closes it.
#pragma once

#include "app/shell/colorscheme.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class ZephanControl;

// An indeterminate progress indicator: an arc that turns.
class SpinnerWidget : public QWidget {
public:
    static constexpr int kSize = 24;

    SpinnerWidget(ColorSchemeWatcher& scheme, QWidget* parent = nullptr);
    bool isTurning() const { return timer_.isActive(); }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ColorSchemeWatcher& scheme_;
    QTimer timer_;
    int angle_ = 0;
};

class LongOperationModalView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 20;
    static constexpr int kPadding = 20;
    static constexpr int kMinimumSide = 50;
    // The card hangs from the top of the content, as a sheet does.
    static constexpr int kTopOffset = 0;

    // Covers parent whole, and stays above the views parent adds later.
    LongOperationModalView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent);

    QWidget* card() const { return card_; }
    QLabel* titleLabel() const { return title_; }
    SpinnerWidget* spinner() const { return spinner_; }
    QLabel* progressLabel() const { return progress_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void refresh();
    void placeCard();

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    QWidget* card_;
    QLabel* title_;
    SpinnerWidget* spinner_;
    QLabel* progress_;
};
