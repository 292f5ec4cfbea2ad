// The rows of the export forms: a label stretched over the free width with its
// control at the trailing end, the value fields of the custom tolerances, and
// the quality rows of the mesh formats (the two custom fields appear below the
// quality only while it is Custom).
#pragma once

#include "app/projects/exportchoices.h"

#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <variant>

class EngineCalls;
class QLabel;
class QVBoxLayout;
class SegmentedPicker;
class UserSettings;

QWidget* optionRow(QString const& label, QWidget* control, QWidget* parent);

// A tolerance in the user's unit, read as the model's value fields read what is
// typed (2,5 and 2.5 alike, an expression, a unit of its kind). Only a finite value
// above zero is one; text that gives none is marked red when the field is left and
// keeps the export from starting, its tooltip saying why. An untouched field keeps
// the exact value it was given.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    // value in model units (radians, metres).
    NumberField(EngineCalls& engine, zp::FormatterType type, double value, QWidget* parent = nullptr);
    // The last value the text gave.
    double value() const { return value_; }
    // Marks the text when it gives no value; whether it gives one.
    bool check();
    // Why the text as it stands gives no value; empty when it gives one.
    QString refusal() const { return refusal_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The value of a text, or why it has none.
    std::variant<double, QString> valueOf(QString const& text) const;
    // The value in the display unit, with the unit when the parser reads it back.
    QString shown(double value) const;
    void settle();

    EngineCalls& engine_;
    zp::FormatterType type_;
    double value_;
    // Whether the text as it stands gives value_.
    bool holdsValue_ = true;
    QString refusal_;
};

class QualityRows : public QWidget {
    Q_OBJECT
public:
    QualityRows(EngineCalls& engine, UserSettings& settings, zp::ExportOptions::Tolerance customStart,
                QWidget* parent = nullptr);

    // The pair the export takes: the stored quality's preset, or the typed pair for Custom.
    zp::ExportOptions::Tolerance tolerance() const;
    // For Custom: marks the fields whose text gives no value, says under them which and
    // why, and focuses the first; false when there is one, and the export must not start.
    bool checkTypedValues();
    SegmentedPicker* picker() const { return picker_; }
    NumberField* angularDeviation() const { return angular_; }
    NumberField* chordalTolerance() const { return chordal_; }

private:
    void showCustomRows();
    // The refused fields by name with their reasons; hidden when there are none.
    void sayRefusedValues();

    UserSettings& settings_;
    SegmentedPicker* picker_;
    NumberField* angular_;
    NumberField* chordal_;
    QWidget* customRows_;
    QLabel* refused_;
};
