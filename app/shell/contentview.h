// The open project's view: the 3D view filling the area, with the floating
// pieces laid over it by anchors. The side controls sit at the leading edge and
// the info bar at the bottom trailing corner for the left orientation, mirrored
// for the right one; messages at the top centre, the value field at the centre.
#pragma once

#include "app/shell/colorscheme.h"
#include "app/shell/interimcontrols.h"
#include "bridge/enginecalls.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ColorSelectView;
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
                InterimValueField::Parse parse, QWidget* parent = nullptr);

    QWidget* view3d() const { return view_; }
    TopMessages* messages() const { return messages_; }
    QWidget* sideControls() const { return side_; }
    // Where the info bar goes; empty until the info bar arrives.
    QWidget* infoBarSlot() const { return infoBar_; }
    InterimValueField* valueField() const { return valueField_; }
    // The colour panel while the controller presents it.
    ColorSelectView* colorPicker() const;

    // Reads "interfaceOrientation" again and moves the overlays.
    void refreshOrientation();
    InterfaceOrientation orientation() const { return orientation_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void showValueField();
    void updateColorPicker();

    EngineCalls& engine_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    QWidget* view_ = nullptr;
    TopMessages* messages_ = nullptr;
    QWidget* side_ = nullptr;
    QWidget* infoBar_ = nullptr;
    InterimValueField* valueField_ = nullptr;
    QPointer<ColorSelectView> colorPicker_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Left;
};
