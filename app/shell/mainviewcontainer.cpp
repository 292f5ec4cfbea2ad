#include "app/shell/mainviewcontainer.h"

#include "app/shell/assets.h"
#include "app/shell/dropimport.h"
#include "app/shell/enginesettings.h"
#include "app/view3d/renderview.h"
#include "bridge/localizedtext.h"
#include "engine/base/freedheap.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Covers the window while a long operation runs: every click and key ends here,
// and a spinner turns in a 50-point square at the centre.
class BusyLayer : public QWidget {
public:
    explicit BusyLayer(ColorSchemeWatcher& scheme, QWidget* parent) : QWidget(parent), scheme_(scheme) {
        setObjectName(QStringLiteral("BusyLayer"));
        setFocusPolicy(Qt::StrongFocus);
        connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }
    void setBusy(bool busy) {
        setVisible(busy);
        if (busy) {
            raise();
            setFocus();
            timer_.start(80);
        } else {
            timer_.stop();
        }
    }
    static constexpr int kSquare = 50;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(width() / 2.0 - kSquare / 2.0, height() / 2.0 - kSquare / 2.0, kSquare, kSquare);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Assets::color(AssetColor::mvlInfoViewBackground, scheme_.scheme()));
        painter.drawRoundedRect(square, 12, 12);
        QPen arc(Assets::color(AssetColor::mvlForeground, scheme_.scheme()), 3);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        painter.drawArc(square.adjusted(13, 13, -13, -13), -angle_ * 16, 270 * 16);
    }

private:
    ColorSchemeWatcher& scheme_;
    QTimer timer_;
    int angle_ = 0;
};

BrowserPlaceholder::BrowserPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProjectBrowser"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* title = new QLabel(localizedText("Projects"), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* create = new QPushButton(localizedText("New Project"), this);
    create->setObjectName(QStringLiteral("newProject"));
    column->addWidget(create, 0, Qt::AlignCenter);
    column->addStretch(1);
    connect(create, &QPushButton::clicked, this, &BrowserPlaceholder::newProjectRequested);
}

MainViewContainer::MainViewContainer(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme,
                                     Parts parts, QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control), scheme_(scheme), parts_(std::move(parts)) {
    setObjectName(QStringLiteral("MainViewContainer"));
    setAcceptDrops(true);
    busy_ = new BusyLayer(scheme_, this);
    busy_->hide();
    connect(&control_, &ZephanControl::isProjectPickerPresentedChanged, this, &MainViewContainer::showPickerOrProject);
    connect(&control_, &ZephanControl::longOperationRunningChanged, this, &MainViewContainer::showBusy);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, [this](ColorScheme s) {
        if (appeared_) sendSettings(s);
    });
    showPickerOrProject();
}

QWidget* MainViewContainer::busyLayer() const { return busy_; }

QSize MainViewContainer::minimumSizeHint() const {
    return mainView_ ? kSmallest.expandedTo(mainView_->minimumSizeHint()) : kSmallest;
}

void MainViewContainer::showPickerOrProject() {
    const bool picker = control_.isProjectPickerPresented();
    if (picker) {
        // Deleted once its 3D view has written the thumbnail, which it reads back meanwhile.
        if (mainView_) {
            // The closed project's store arrays went at its close, its GL copies go with the
            // view: their pages then go back to the system, in one trim.
            QObject::connect(mainView_, &QObject::destroyed, [] { QTimer::singleShot(0, [] { zp::returnFreedHeapPages(); }); });
            view3d::deleteWhenScreenshotsWritten(mainView_);
        }
        mainView_ = nullptr;
        // A fresh browser each time it comes back: the list scanned again, nothing selected.
        if (!browser_) {
            browser_ = parts_.makeBrowser ? parts_.makeBrowser(this) : new BrowserPlaceholder(this);
            browser_->setGeometry(rect());
            browser_->setEnabled(!control_.longOperationRunning());
        }
        browser_->show();
    } else {
        if (browser_) {
            browser_->hide();
            browser_->deleteLater();
        }
        browser_ = nullptr;
        // A fresh view each time the browser is left: no field focused, the title reloaded.
        if (!mainView_) {
            const bool wasActive = window()->isActiveWindow();
            mainView_ = new MainView(engine_, control_, scheme_, parts_.makeView, this);
            mainView_->setGeometry(rect());
            mainView_->show();
            updateGeometry();
            // The first GL view gives the window a new native window, which starts without the
            // keyboard: without a window manager to hand it back, every shortcut would be dead.
            if (wasActive)
                QTimer::singleShot(0, window(), [top = QPointer<QWidget>(window())] {
                    if (top && top->isVisible() && !top->isActiveWindow()) top->activateWindow();
                });
        }
    }
    if (busy_->isVisible()) busy_->raise();
}

void MainViewContainer::showBusy() {
    const bool busy = control_.longOperationRunning();
    busy_->setGeometry(rect());
    busy_->setBusy(busy);
    // Disabled widgets take no clicks and fire no shortcuts: nothing can change the
    // document an operation is still working on.
    if (browser_) browser_->setEnabled(!busy);
    if (mainView_) mainView_->setEnabled(!busy);
}

void MainViewContainer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    sendSettings(scheme_.scheme());
}

void MainViewContainer::sendSettings(ColorScheme scheme) {
    engine_.setConfiguration(makeEngineSettings(scheme, storedMeasurementSystem()));
    if (parts_.loadGizmo) parts_.loadGizmo(scheme);
}

void MainViewContainer::resizeEvent(QResizeEvent*) {
    for (QWidget* child : {static_cast<QWidget*>(browser_.data()), static_cast<QWidget*>(mainView_.data()), static_cast<QWidget*>(busy_)})
        if (child) child->setGeometry(rect());
}

void MainViewContainer::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFile(event->mimeData())) event->acceptProposedAction();
}

void MainViewContainer::dropEvent(QDropEvent* event) {
    if (importDroppedFile(event->mimeData(), parts_.importFile)) event->acceptProposedAction();
}
