// The round close button of the video sheet: its symbol with 10 points of padding
// on a disc of material, the thick material while it is held down.
#pragma once

#include "app/shell/colorscheme.h"

#include <QAbstractButton>

class RoundedButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kPadding = 10;
    static constexpr int kSymbolSize = 15;

    RoundedButton(ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The disc's colour now: thick while pressed, regular otherwise.
    QColor materialColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorSchemeWatcher& scheme_;
};
