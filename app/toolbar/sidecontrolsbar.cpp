#include "app/toolbar/sidecontrolsbar.h"

#include "app/shell/glass.h"
#include "app/toolbar/commandbuttons.h"
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/optiontoggle.h"
#include "bridge/control/zephancontrol.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

BarOnSideControlsView::BarOnSideControlsView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), control_(control), scheme_(scheme), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("BarOnSideControlsView"));
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(0);
    column_->setSizeConstraint(QLayout::SetFixedSize);
    for (auto changed : {&ZephanControl::modeChanged, &ZephanControl::currentSelectionChanged,
                         &ZephanControl::optionIconsToogleChanged})
        connect(&control_, changed, this, &BarOnSideControlsView::scheduleRefresh);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

std::vector<QWidget*> BarOnSideControlsView::controls() const { return order_; }

int BarOnSideControlsView::columnHeight() const {
    if (contentCount_ == 0) return height();
    int column = 2 * kPadding;
    for (std::size_t i = 0; i < contentCount_ && i < order_.size(); ++i) column += order_[i]->sizeHint().height();
    return column;
}

void BarOnSideControlsView::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshPending_) refresh();
    });
}

QWidget* BarOnSideControlsView::make(SideBarItem const& item) {
    switch (item.kind) {
    case SideBarItem::Kind::separator: return new zpButtonSeparator(scheme_, this);
    case SideBarItem::Kind::toggle: return new zpToogleCommand(*item.command, control_, scheme_, this);
    case SideBarItem::Kind::button: break;
    }
    if (!item.needsSketchElementSelection) return new zpButtonCommand(*item.command, true, control_, scheme_, this);
    auto* button = new zpButtonCommand(*item.command, control_.isSketchElementSelected(), control_, scheme_, this);
    connect(&control_, &ZephanControl::isSketchElementSelectedChanged, button,
            [this, button] { button->setEnabled(control_.isSketchElementSelected()); });
    return button;
}

void BarOnSideControlsView::refresh() {
    refreshPending_ = false;
    // Each control by its identity, with how to make it when it is new.
    struct Slot {
        QString id;
        std::function<QWidget*()> make;
    };
    std::vector<Slot> wanted;
    for (auto const& item : sideBarContent(control_.mode(), control_.currentSelection()))
        wanted.push_back({item.id, [this, item] { return make(item); }});
    const std::size_t contentCount = wanted.size();
    for (auto const& option : control_.optionIconsToogle()) {
        // An option is the same control for as long as the engine keeps the same object.
        wanted.push_back({QStringLiteral("option:%1").arg(quintptr(option.get()), 0, 16), [this, option] {
                             return new zpOptionToogleItem(option->icon(), option->label(), option->uniqueId(),
                                                           control_, scheme_, this);
                         }});
    }

    std::map<QString, QWidget*> kept;
    std::vector<QWidget*> order;
    for (auto const& place : wanted) {
        QWidget* widget = nullptr;
        if (auto found = byId_.find(place.id); found != byId_.end()) {
            widget = found->second;
            byId_.erase(found);
        } else {
            widget = place.make();
        }
        kept[place.id] = widget;
        order.push_back(widget);
    }
    for (auto& [id, gone] : byId_) {
        gone->hide();
        gone->deleteLater();
    }
    byId_ = std::move(kept);
    order_ = std::move(order);
    contentCount_ = contentCount;

    while (column_->count() > 0) delete column_->takeAt(0);
    for (QWidget* widget : order_) {
        if (qobject_cast<zpButtonSeparator*>(widget))
            column_->addWidget(widget);
        else
            column_->addWidget(widget, 0, Qt::AlignHCenter);
        widget->show();
    }
    column_->activate();
    adjustSize();
    update();
    emit contentChanged();
}

void BarOnSideControlsView::paintEvent(QPaintEvent*) {
    if (order_.empty()) return;
    QPainter painter(this);
    paintGlass(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GlassKind::Panel, scheme_.scheme());
}
