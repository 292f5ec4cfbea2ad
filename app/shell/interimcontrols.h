// Stand-in until the keypad arrives: a value field that sends a valid typed value
// for the open keypad's field.
#pragma once

#include "bridge/enginecalls.h"
#include "bridge/control/zephancontrol.h"
#include "engine/units.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class InterimValueField : public QLineEdit {
    Q_OBJECT
public:
    // The model value of a typed text for a field kind; none when it is not valid.
    using Parse = std::function<std::optional<double>(zp::FormatterType, QString const&)>;
    // The field's kind comes from the controller's panel; lengths when it has no such field.
    InterimValueField(EngineCalls& engine, ZephanControl& control, Parse parse, QWidget* parent = nullptr);

signals:
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EngineCalls& engine_;
    ZephanControl& control_;
    Parse parse_;
};

// The engine's own parser of typed values.
std::optional<double> parseTypedValue(zp::FormatterType kind, QString const& text);
