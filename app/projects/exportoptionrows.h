// The rows of the export forms: a label stretched over the free width with its
// control at the trailing end, the number field of the custom tolerances, and
// the quality rows of the mesh formats (the two custom fields appear below the
// quality only while it is Custom).
#pragma once

#include "app/projects/exportchoices.h"

#include <QLineEdit>
#include <QWidget>

class QVBoxLayout;
class SegmentedPicker;
class UserSettings;

QWidget* optionRow(QString const& label, QWidget* control, QWidget* parent);

// A number in the locale's format, without unit, range or step. Text that does not
// read as a number leaves the last number in place; an untouched field keeps the
// exact number it was given.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    NumberField(double value, QWidget* parent = nullptr);
    double value() const { return value_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    double value_;
};

class QualityRows : public QWidget {
    Q_OBJECT
public:
    QualityRows(UserSettings& settings, zp::ExportOptions::Tolerance customStart, QWidget* parent = nullptr);

    // The pair the export takes: the stored quality's preset, or the typed pair for Custom.
    zp::ExportOptions::Tolerance tolerance() const;
    SegmentedPicker* picker() const { return picker_; }
    NumberField* angularDeviation() const { return angular_; }
    NumberField* chordalTolerance() const { return chordal_; }

private:
    void showCustomRows();

    UserSettings& settings_;
    SegmentedPicker* picker_;
    NumberField* angular_;
    NumberField* chordal_;
    QWidget* customRows_;
};
