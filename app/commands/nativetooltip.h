// Hover tooltips of command buttons: a short text in a capsule, in a borderless
// window of its own beside the button on the side the caller names. It shows at
// once while the pointer rests on the button, fades in, stays inside the button's
// window and the screen's available area, and goes the moment the pointer leaves. The window never takes
// clicks, hover or focus, so it cannot steal the hover from the button beneath.
#pragma once

#include "app/shell/colorscheme.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// The side of the button the tooltip goes to; leading and trailing follow the
// layout direction.
enum class TooltipEdge { top = 0, leading = 1, bottom = 2, trailing = 3 };

// Gap between the button and its tooltip.
inline constexpr int kTooltipGap = 10;

// The tooltip window's top-left corner, in screen coordinates (y down), for a
// tooltip of the given size beside anchor; kept inside frame when there is one.
QPoint tooltipOrigin(QRect const& anchor, QSize size, TooltipEdge edge, std::optional<QRect> const& frame,
                     Qt::LayoutDirection direction = Qt::LeftToRight);

// The capsule itself: the text bold at 12 points with 8 points around it.
class TooltipWindow : public QWidget {
public:
    TooltipWindow(QString const& text, ColorScheme scheme);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    ColorScheme scheme_;
};

// Shows and hides one tooltip window at a time.
class EnhancedTooltipWindow {
public:
    EnhancedTooltipWindow() = default;
    ~EnhancedTooltipWindow();
    EnhancedTooltipWindow(EnhancedTooltipWindow const&) = delete;
    EnhancedTooltipWindow& operator=(EnhancedTooltipWindow const&) = delete;

    // Replaces the shown tooltip by a new one beside anchor, fading in; shows nothing
    // when the anchor is in no visible window.
    void show(QString const& text, QWidget* anchor, TooltipEdge edge, ColorScheme scheme);
    // Removes the tooltip at once, if one is shown.
    void hide();
    TooltipWindow* window() const { return window_.get(); }

private:
    std::unique_ptr<TooltipWindow> window_;
};

// Laid over a view: the tooltip shows while the hover flag is true. The view's
// enter and leave set the flag; a caller that shares the flag (the info bar hides
// the view-menu tooltip when its menu opens) writes it with setHovering and
// follows it through hoveringChanged.
class NativeTooltipModifier : public QObject {
    Q_OBJECT
public:
    NativeTooltipModifier(QWidget* view, QString tooltip, TooltipEdge edge, ColorSchemeWatcher& scheme);

    bool isHovering() const { return hovering_; }
    void setHovering(bool hovering);
    QString tooltip() const { return tooltip_; }
    // A new text while hovering replaces the shown tooltip.
    void setTooltip(QString tooltip);
    TooltipWindow* shownWindow() const { return window_.window(); }

signals:
    void hoveringChanged(bool hovering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QPointer<QWidget> view_;
    QString tooltip_;
    TooltipEdge edge_;
    ColorSchemeWatcher& scheme_;
    bool hovering_ = false;
    EnhancedTooltipWindow window_;
};
