// Tips: a small card offering something (a tutorial video) with an optional image,
// a title, a message, action buttons and a close button. A tip the user closed or
// acted on is invalidated for good: the store keeps that in the settings.
#pragma once

#include "app/shell/colorscheme.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

struct TipAction {
    QString id;
    QString title;  // shown verbatim
    std::function<void()> handler;
};

struct Tip {
    QString id;  // one per kind of tip: invalidating it covers every tip of the kind
    std::optional<QString> title;
    std::optional<QString> message;
    std::optional<QString> image;  // a bar image name
    std::vector<TipAction> actions;
};

enum class TipInvalidationReason { actionPerformed = 0, tipClosed = 1 };

namespace TipStore {
bool isInvalidated(QString const& tipId);
// Remembers why the tip went; it is not shown again, in this run or a later one.
void invalidate(QString const& tipId, TipInvalidationReason reason);
std::optional<TipInvalidationReason> invalidationReason(QString const& tipId);
}  // namespace TipStore

// The card: image, a column of title, message and actions, and the close cross,
// top-aligned on the info view's background with a thin border and a faint shadow.
class TipCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kImageSize = 30;
    static constexpr int kColumnSpacing = 8;
    static constexpr qreal kCornerRadius = 5;

    TipCard(Tip tip, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    Tip const& tip() const { return tip_; }
    QWidget* imageView() const { return image_; }
    QWidget* textColumn() const { return column_; }
    QWidget* closeButton() const { return close_; }
    // The action buttons in the tip's order.
    std::vector<QWidget*> actionButtons() const { return actions_; }

signals:
    // The close button invalidated the tip.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    Tip tip_;
    ColorSchemeWatcher& scheme_;
    QWidget* image_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* close_ = nullptr;
    std::vector<QWidget*> actions_;
};
