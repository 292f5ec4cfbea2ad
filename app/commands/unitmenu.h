// The info bar's length-unit menu: a popover titled "Units" with one row per unit
// and a checkmark on the chosen one. Choosing a row tells the owner and leaves the
// menu open; a click outside closes it.
#pragma once

#include "app/shell/colorscheme.h"
#include "engine/units.h"

#include <QAbstractButton>
#include <QFrame>

#include <vector>

// One unit as the menu lists it.
struct UnitChoice {
    QString title;  // translated
    zp::UnitLength value;
};

// The five length units in menu order, their titles translated now.
std::vector<UnitChoice> lengthUnitChoices();

class UnitMenuRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kCheckSlot = 18;
    static constexpr int kPadding = 5;

    UnitMenuRow(UnitChoice choice, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);
    zp::UnitLength value() const { return choice_.value; }
    // Whether the row carries the checkmark.
    bool isMarked() const { return marked_; }
    void setMarked(bool marked);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UnitChoice choice_;
    ColorSchemeWatcher& scheme_;
    bool marked_ = false;
};

class UnitMenu : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPadding = 10;
    static constexpr int kMinimumWidth = 200;

    UnitMenu(std::vector<UnitChoice> const& units, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    // Moves the checkmark.
    void mark(zp::UnitLength unit);
    std::vector<UnitMenuRow*> const& rows() const { return rows_; }
    UnitMenuRow* row(zp::UnitLength unit) const;

signals:
    void chosen(zp::UnitLength unit);
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ColorSchemeWatcher& scheme_;
    std::vector<UnitMenuRow*> rows_;
};
