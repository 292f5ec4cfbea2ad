// Stand-ins until the toolbars and the keypad arrive: buttons for Sketch,
// Rectangle, Extrude and Done (with the command table's keys S and E), and a
// value field that sends a valid typed value for the open keypad's field.
#pragma once

#include "bridge/enginecalls.h"
#include "app/shell/shellstate.h"
#include "engine/units.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class InterimToolButtons : public QWidget {
    Q_OBJECT
public:
    InterimToolButtons(EngineCalls& engine, ShellState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    EngineCalls& engine_;
    ShellState& state_;
};

class InterimValueField : public QLineEdit {
    Q_OBJECT
public:
    // The model value of a typed text for a field kind; none when it is not valid.
    using Parse = std::function<std::optional<double>(zp::FormatterType, QString const&)>;
    // The kind of a panel field; lengths when the panel does not say.
    using FieldKind = std::function<zp::FormatterType(qint64 fieldId)>;

    InterimValueField(EngineCalls& engine, ShellState& state, Parse parse, FieldKind kind, QWidget* parent = nullptr);

signals:
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EngineCalls& engine_;
    ShellState& state_;
    Parse parse_;
    FieldKind kind_;
};

// The engine's own parser of typed values.
std::optional<double> parseTypedValue(zp::FormatterType kind, QString const& text);
