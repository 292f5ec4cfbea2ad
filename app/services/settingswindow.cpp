// The settings window's frame and its tab symbol.
#include "app/services/settingswindow.h"

#include "engine/localization.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTabWidget>

#include <cmath>
#include <numbers>

SettingsWindow::SettingsWindow(UserSettings& settings, std::function<void(const QString&)> restart, int selectedTab,
                               QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QString::fromStdString(Localization::localized("Settings")));
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    tabs_ = new QTabWidget(this);
    // 550 x 400 wherever the screen has the room; on a smaller one the form scrolls in the tab.
    tabs_->setMaximumSize(kTabWidth, kTabHeight);
    tabs_->setDocumentMode(false);
    frame->addWidget(tabs_);

    general_ = new GeneralSettingsView(settings, std::move(restart));
    // The form keeps its own size, centred in the tab.
    auto* form = new QWidget;
    auto* centred = new QHBoxLayout(form);
    centred->addWidget(general_, 0, Qt::AlignHCenter | Qt::AlignTop);
    auto* page = new QScrollArea;
    page->setObjectName(QStringLiteral("generalPage"));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setWidget(form);
    // The tab's own ground shows through, as it did around the form alone.
    page->viewport()->setAutoFillBackground(false);
    form->setAutoFillBackground(false);
    tabs_->addTab(page, gearIcon(palette().color(QPalette::WindowText)),
                  QString::fromStdString(Localization::localized("General")));
    tabs_->setCurrentIndex(selectedTab >= 0 && selectedTab < tabs_->count() ? selectedTab : 0);
    setMaximumSize(kTabWidth + 2 * kPadding, kTabHeight + 2 * kPadding);
    resize(maximumSize());
}

QIcon gearIcon(const QColor& color) {
    // Eight teeth around a ring, on a 20 x 20 grid drawn at twice the size.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(2);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath gear;
    const QPointF centre(10, 10);
    constexpr int teeth = 8;
    for (int i = 0; i < 2 * teeth; ++i) {
        const double from = i * std::numbers::pi / teeth, to = (i + 1) * std::numbers::pi / teeth;
        const double radius = i % 2 == 0 ? 9 : 7;
        for (double a : {from, to}) {
            const QPointF p = centre + QPointF(std::cos(a), std::sin(a)) * radius;
            if (gear.elementCount() == 0) gear.moveTo(p);
            else gear.lineTo(p);
        }
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 3, 3);
    gear.setFillRule(Qt::OddEvenFill);
    painter.fillPath(gear, color);
    return QIcon(pixmap);
}
