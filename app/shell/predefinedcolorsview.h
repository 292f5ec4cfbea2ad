// The user's palette in the colour panel: a swatch per preset colour, eight to a
// row, and a tile that adds the current colour. A click on a swatch picks its
// colour; a long press opens a small popover, and the context menu offers the
// same "Delete" and "Restore Predefined Palette". Every change is stored at once.
// Swatches can be dragged away as colours. Painted as one widget.
#pragma once

#include "app/services/presetcolors.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class UserSettings;

class PredefinedColorsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kRectSize = 20;
    static constexpr int kWidth = 180;
    static constexpr int kRowSpacing = 5;
    static constexpr int kLongPressMilliseconds = 500;
    static constexpr int kLongPressSlack = 10;

    // Loads the palette from the settings.
    explicit PredefinedColorsView(UserSettings& settings, QWidget* parent = nullptr);
    ~PredefinedColorsView() override;

    std::vector<PresetColors> const& rectangles() const { return rectangles_; }
    std::optional<PresetColors> const& showingPopoverForColor() const { return showingPopoverForColor_; }
    // The popover while it is open.
    QFrame* popover() const { return popover_; }

    // The bound colour, which the add tile appends.
    void setSelectedColor(QColor const& color) { selected_ = color; }
    // Swatch i, or the add tile at index rectangles().size().
    QRect itemRect(std::size_t index) const;

    // The list actions; each stores the whole new list.
    void deleteEntry(PresetColors const& entry);
    void restorePredefinedPalette();
    void appendSelectedColor();

    static QColor colorOf(PresetColors const& entry);

    QSize sizeHint() const override;

signals:
    void colorPicked(QColor const& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<std::size_t> itemAt(QPoint at) const;
    void changed();
    void openPopover(PresetColors const& entry, QRect anchor);
    void closePopover();

    UserSettings& settings_;
    std::vector<PresetColors> rectangles_;
    std::optional<PresetColors> showingPopoverForColor_;
    QColor selected_;
    QTimer longPress_;
    std::optional<QPoint> pressedAt_;
    std::optional<std::size_t> pressedItem_;
    QPointer<QFrame> popover_;
};
