// The labels that explain a toolbar button while the pointer is over it: the hover
// tip beside a side-bar button (or below it) and the plainer confirmation tip. Each label lives in the button's window,
// over everything, so the narrow bars never clip it; it takes no clicks. Also the
// dismiss closure through which a menu row closes the menu that holds it.
#pragma once

#include "app/services/usersettings.h"
#include "app/shell/colorscheme.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The closure a menu container hands to its rows; outside any menu it does nothing.
struct MenuDismissKey {
    using Value = std::function<void()>;
    static Value defaultValue() {
        return [] {};
    }
};

// The drawn label: one line of text at its own width, padded, on the tooltip glass or bare.
class TipLabel : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int pointSize = 12;
        int padding = 8;
        bool glass = true;  // false: bare text in the toolbar's button colour
    };
    TipLabel(QString text, Look look, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    QString const& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Look look_;
    QFont font_;
    ColorSchemeWatcher& scheme_;
};

// A tip bound to a flag of its button: shown while the flag is true. The label is made
// in the button's window when first shown and removed with the tip.
class FloatingTip : public QObject {
    Q_OBJECT
public:
    FloatingTip(QWidget& anchor, QString text, TipLabel::Look look, ColorSchemeWatcher& scheme);
    ~FloatingTip() override;

    void setShown(bool shown);
    bool isShown() const { return shown_; }
    QString const& text() const { return text_; }
    // The label while shown; null otherwise.
    TipLabel* label() const { return shown_ ? label_.data() : nullptr; }

protected:
    // The label's rectangle in window coordinates for the anchor's.
    virtual QRect placement(QSize labelSize, QRect anchor, QRect window) const = 0;
    void place();

private:
    QWidget& anchor_;
    QString text_;
    TipLabel::Look look_;
    ColorSchemeWatcher& scheme_;
    QPointer<TipLabel> label_;
    bool shown_ = false;
};

// Beside the button on the side facing into the window (away from the side controls'
// edge), or below it; moves at once when the stored toolbar side changes.
class OverlayToolTip : public FloatingTip {
    Q_OBJECT
public:
    enum class Orientation { bottom, side };
    OverlayToolTip(QWidget& anchor, QString text, Orientation orientation, ColorSchemeWatcher& scheme,
                   UserSettings& settings = UserSettings::standard());

    // Where a label of that size goes for an anchor rectangle.
    static QRect placement(QSize labelSize, QRect anchor, Orientation orientation,
                           GeneralSettings::InterfaceOrientation side);

protected:
    QRect placement(QSize labelSize, QRect anchor, QRect window) const override;

private:
    Orientation orientation_;
    UserSettings& settings_;
};

// The same places, bolder and bare; nothing sets its flag yet.
class OverlayConfermationTip : public FloatingTip {
    Q_OBJECT
public:
    enum class Orientation { bottom, side };
    OverlayConfermationTip(QWidget& anchor, QString text, Orientation orientation, ColorSchemeWatcher& scheme,
                           UserSettings& settings = UserSettings::standard());

protected:
    QRect placement(QSize labelSize, QRect anchor, QRect window) const override;

private:
    Orientation orientation_;
    UserSettings& settings_;
};
