// The open project's view: the 3D view filling the area, with the floating
// pieces laid over it by anchors. The side controls sit at the leading edge and
// the info bar at the bottom trailing corner for the left orientation, mirrored
// for the right one; messages at the top centre, the open keypad over it all. A side
// column taller than the view scrolls.
#pragma once

#include "app/commands/inputkeypadcontainer.h"
#include "app/commands/geometryinfoview.h"
#include "app/commands/infoview.h"
#include "app/shell/colorscheme.h"
#include "app/toolbar/sidecontrolsbar.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ColorSelectView;
class QScrollArea;
class TopMessages;

// Makes the 3D view; the application makes the GL view, tests a plain widget.
using ViewFactory = std::function<QWidget*(QWidget* parent)>;

enum class InterfaceOrientation { Left = 0, Right = 1 };

class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEdgeMargin = 20;
    static constexpr int kMessagesTop = 15;
    static constexpr int kColorPickerMargin = 16;

    ContentView(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, ViewFactory const& makeView,
                QWidget* parent = nullptr);

    QWidget* view3d() const { return view_; }
    TopMessages* messages() const { return messages_; }
    // The side controls in their holder, which scrolls them when the view is too low for them.
    QWidget* sideControls() const;
    // The info bar, at the bottom trailing corner.
    QWidget* infoBarSlot() const { return infoBar_; }
    // The open keypad of the value field the controller names; none while it is closed.
    InputKeypadContainer* valueField() const { return valueField_; }
    InfoView* infoBar() const { return infoBar_; }
    // The selection's measurement, at the bottom centre.
    GeometryInfoView* geometryInfo() const { return geometryInfo_; }
    // The colour panel while the controller presents it.
    ColorSelectView* colorPicker() const;

    // Reads "interfaceOrientation" again and moves the overlays.
    void refreshOrientation();
    InterfaceOrientation orientation() const { return orientation_; }

    // The part of the 3D view that no side overlay covers, in the view's coordinates.
    QRect safeArea() const { return safeArea_; }
    std::optional<QRect> labelKeepOut() const { return labelKeepOut_; }

signals:
    // Sent whenever the overlays move or resize the free part of the view.
    void safeAreaChanged(QRect area);
    // Where the message banner covers the view, with a margin below it; none while no
    // banner shows. Value labels are read below it.
    void labelKeepOutChanged(std::optional<QRect> area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void updateSafeArea();
    void updateLabelKeepOut();
    void showValueField();
    void placeValueField();
    void updateColorPicker();

    EngineCalls& engine_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    QWidget* view_ = nullptr;
    TopMessages* messages_ = nullptr;
    BarOnSideControlsView* side_ = nullptr;
    QScrollArea* sideHolder_ = nullptr;
    InfoView* infoBar_ = nullptr;
    GeometryInfoView* geometryInfo_ = nullptr;
    QPointer<InputKeypadContainer> valueField_;
    QPointer<ColorSelectView> colorPicker_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Left;
    QRect safeArea_;
    std::optional<QRect> labelKeepOut_;
};
