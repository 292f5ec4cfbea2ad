#include "app/shell/mainwindow.h"

#include "engine/localization.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#ifndef MORVEL_VERSION_HASH
#define MORVEL_VERSION_HASH ""
#endif

MainWindow::MainWindow(EngineCalls& engine, ShellState& state, ColorSchemeWatcher& scheme,
                       MainViewContainer::Parts parts, QWidget* parent)
    : QMainWindow(parent), state_(state), container_(new MainViewContainer(engine, state, scheme, std::move(parts))) {
    setObjectName(QStringLiteral("morvel-window"));
    setWindowTitle(QStringLiteral("Morvel"));
    setCentralWidget(container_);
    resize(1280, 800);

    QMenu* application = menuBar()->addMenu(QStringLiteral("Morvel"));
    QAction* about = application->addAction(QStringLiteral("About Morvel"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("About Morvel"),
                           QStringLiteral("Morvel %1\n%2").arg(QCoreApplication::applicationVersion(), aboutCredits()));
    });
    application->addSeparator();
    QAction* quit = application->addAction(QStringLiteral("Quit Morvel"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);

    connect(&state_, &ShellState::filesErrorMessageChanged, this, &MainWindow::showFilesError);
}

QString MainWindow::aboutCredits() {
    const QString hash = QStringLiteral(MORVEL_VERSION_HASH);
    return (hash.isEmpty() ? QStringLiteral("-") : hash) + QStringLiteral(" ") + QChar(0x2748);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    emit contentAppeared();
}

void MainWindow::showFilesError() {
    auto const& error = state_.filesErrorMessage();
    if (!error) {
        if (alert_) alert_->close();
        return;
    }
    if (!alert_) {
        alert_ = new QMessageBox(this);
        alert_->setObjectName(QStringLiteral("filesErrorAlert"));
        alert_->setAttribute(Qt::WA_DeleteOnClose);
        alert_->setWindowModality(Qt::WindowModal);
        QPushButton* cancel = alert_->addButton(QString::fromStdString(Localization::localized("Cancel")),
                                                QMessageBox::RejectRole);
        connect(cancel, &QPushButton::clicked, this, [this] { state_.setFilesErrorMessage(std::nullopt); });
        connect(alert_, &QMessageBox::rejected, this, [this] {
            if (state_.filesErrorMessage()) state_.setFilesErrorMessage(std::nullopt);
        });
    }
    alert_->setText(error->first);
    alert_->setInformativeText(error->second);
    alert_->open();
}
