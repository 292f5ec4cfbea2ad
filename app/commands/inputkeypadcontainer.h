// The layer over the 3D view that holds the open keypad of one input-panel field:
// the compact form (the field's own value field in a small box beside the point of
// the view the value belongs to) or the full keypad, centred. A click anywhere
// outside the keypad closes it.
#pragma once

#include "app/commands/inputkeypad.h"
#include "app/commands/zpinputfield.h"
#include "engine/base/simd.h"

#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <optional>

struct ViewMatrices;

// The compact form: the value field in a rounded box with a shadow.
class InputKeypadField : public QWidget {
    Q_OBJECT
public:
    InputKeypadField(EngineCalls& engine, ZephanControl& control, int64_t uniqueInputID, KeypadColors colors,
                     QWidget* parent = nullptr);

    // None while the panel has no field with the keypad's id.
    ZPInputField* inputField() const { return field_; }

signals:
    void focusToView();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicks on the box are its own: they do not close the keypad.
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Follows a new panel: the same field keeps its typed text, a missing one leaves the box empty.
    void followPanel();

    EngineCalls& engine_;
    ZephanControl& control_;
    int64_t uniqueInputID_;
    KeypadColors colors_;
    QPointer<ZPInputField> field_;
};

// The frames of the two forms, and the least distance of the compact one from the edges.
struct KeypadSizes {
    QSizeF fullKeypadSize{275, 350};
    QSizeF compactKeypadSize{150, 45};
    qreal margin = 100;
};

class InputKeypadContainer : public QWidget {
    Q_OBJECT
public:
    InputKeypadContainer(EngineCalls& engine, ZephanControl& control, int64_t uniqueInputID, KeypadColors colors,
                         bool fullKeypad = false, KeypadSizes sizes = {}, QWidget* parent = nullptr);

    int64_t uniqueInputID() const { return uniqueInputID_; }
    bool fullKeypad() const { return fullKeypad_; }
    // The form shown: one of the two is set.
    InputKeypadField* compactForm() const { return compact_; }
    InputKeypad* keypad() const { return full_; }
    // The compact form's value field, if it has one.
    ZPInputField* inputField() const { return compact_ ? compact_->inputField() : nullptr; }

    // Gives the keyboard to the compact form's field; the full keypad hears keys
    // through the controller and leaves the keyboard with the 3D view.
    void takeFocus();
    // Clicks there reach what lies under the container (the tool's controls), unless
    // the keypad itself covers it.
    void letClicksThrough(QRegion region);

    // Where the edited value sits in the container; its centre when the field has no position.
    QPointF anchorPoint() const;
    // The centre of the compact form.
    QPointF compactPosition() const;

    // The world position projected to view points from the top left.
    static QPointF anchorPoint(simd::float3 position, const ViewMatrices& matrices);
    // The anchor kept margin away from the edges; centred on an axis too small for that.
    static QPointF compactPosition(QPointF anchor, QSizeF container, QSizeF compact, qreal margin,
                                   QPointF insets = {});

signals:
    void focusToView();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeForm();
    void updateClickArea();

    ZephanControl& control_;
    int64_t uniqueInputID_;
    bool fullKeypad_;
    KeypadSizes sizes_;
    InputKeypadField* compact_ = nullptr;
    InputKeypad* full_ = nullptr;
    QRegion clickThrough_;
};
