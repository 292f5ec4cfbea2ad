// The full numeric keypad: a display row with the value and its unit over a grid
// of fifteen buttons. It edits the value of one input-panel field in display
// units, checks every step with the engine's parser and sends the value on its
// return key. Keys typed in the 3D view reach it through the controller.
#pragma once

#include "app/commands/keypadkey.h"
#include "bridge/control/keyequivalent.h"
#include "engine/units.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <string_view>

class EngineCalls;
class QLabel;
class ZephanControl;

// A named colour of the application's catalogue, in the current scheme.
using KeypadColors = std::function<QColor(std::string_view name)>;

class InputKeypadButton : public QAbstractButton {
    Q_OBJECT
public:
    InputKeypadButton(KeypadKey key, KeypadColors colors, QWidget* parent = nullptr);
    KeypadKey key() const { return key_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeypadKey key_;
    KeypadColors colors_;
};

class InputKeypad : public QWidget {
    Q_OBJECT
public:
    InputKeypad(EngineCalls& engine, ZephanControl& control, int64_t uniqueInputID, KeypadColors colors,
                QWidget* parent = nullptr);

    int64_t uniqueInputID() const { return uniqueInputID_; }
    const QString& currentValueString() const { return currentValueString_; }
    bool edited() const { return edited_; }
    zp::FormatterType formatterType() const { return formatterType_; }
    const QString& decimalSeparator() const { return decimalSeparator_; }
    const QString& unitName() const { return unitName_; }
    double originalValue() const { return originalValue_; }
    InputKeypadButton* button(KeypadKey key) const;

    // Reads the field's kind and value and starts listening to typed keys; runs once,
    // when the keypad first comes on screen.
    void loadField();
    void handleKey(KeypadKey key);
    void handleKeyEquivalent(const KeyEquivalent& key);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Clicks between the buttons are the keypad's: they do not close it.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void beginEditing();
    void offerValue(const QString& candidate);
    void appendDigit(KeypadKey key);
    void close();
    void refreshDisplay();

    EngineCalls& engine_;
    ZephanControl& control_;
    KeypadColors colors_;
    int64_t uniqueInputID_;
    QString currentValueString_;
    bool edited_ = false;
    zp::FormatterType formatterType_ = zp::FormatterType::Length;
    QString decimalSeparator_ = QStringLiteral(".");
    QString unitName_;
    double originalValue_ = 0;
    bool loaded_ = false;
    QMetaObject::Connection keySubscription_;
    QLabel* value_;
    QLabel* unit_;
};

// The keypad's number texts: the current locale, no grouping, up to two fraction
// digits. Grouped thousands would not read back through the engine's parser.
QString keypadNumberText(double value);
// The number a keypad text stands for; 0 when it is none.
double keypadNumber(const QString& text);
