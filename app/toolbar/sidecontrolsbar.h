// The narrow bar beside the 3D view: the current tool's column of controls (the
// selection's commands for the default tool), then the tool's option toggles, on a
// glass surface. It follows the controller's mode, selection and options; the
// column is rebuilt a turn after a change, so a clicked control is never deleted
// under its own click, and controls that stay keep their identity and hover. From
// the keyboard the bar is one Tab stop: the arrows move a ring along its controls
// and Space or Return presses the one ringed.
#pragma once

#include "app/shell/colorscheme.h"
#include "app/toolbar/toolbarcontents.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QVBoxLayout;
class ZephanControl;

class BarOnSideControlsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 3;

    BarOnSideControlsView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    // The controls in their order, content first, then the options.
    std::vector<QWidget*> controls() const;
    // The height of the tool's own column, options left out: the holder centres on it,
    // so options coming and going while a tool runs move no button.
    int columnHeight() const;
    // Rebuilds now instead of a turn later.
    void refresh();
    // The control the keyboard is on; none while the bar has no control to press.
    QWidget* keyboardControl() const;
    // Hover as the pointer lies now, after the column moved under it.
    void hoverWhereThePointerIs();

signals:
    // The bar's size may have changed: its holder places it again.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The controls a key can press, in their order.
    std::vector<QWidget*> pressable() const;
    void markForKeyboard(QWidget* control);
    void placeRing();
    void scheduleRefresh();
    QWidget* make(SideBarItem const& item);

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    QVBoxLayout* column_;
    std::map<QString, QWidget*> byId_;
    std::vector<QWidget*> order_;
    std::size_t contentCount_ = 0;
    QPointer<QWidget> keyboard_;
    QWidget* ring_;
    bool refreshPending_ = false;
};
