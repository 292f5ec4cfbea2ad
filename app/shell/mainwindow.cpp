/*
 * Builds the main window around its container: first the application menu, then the command menus
 * and the presenters that put dialogs and sheets over the window, and last the placement, which
 * needs the finished layout. Afterwards the window reacts to two sources. Menu entries open About,
 * Settings or the rendering panels, the last two made on first use and then brought forward again.
 * The controller's file error signal drives one alert, whose closing is reported back to the
 * controller. The updater is not known at construction, so offerUpdateCheck adds its menu entry
 * and dialogs later.
 */
#include "app/shell/mainwindow.h"

#include "app/commands/appcommands.h"
#include "app/commands/menumnemonics.h"
#include "app/commands/menutexts.h"
#include "app/feedback/feedbackpresenter.h"
#include "app/services/checkforupdatesview.h"
#include "app/services/updatepresenter.h"
#include "app/services/usersettings.h"
#include "app/shell/exchangepresenter.h"
#include "app/shell/longoperationmodal.h"
#include "app/shell/programversion.h"
#include "app/shell/videotutorialpresenter.h"
#include "app/shell/windowplacement.h"
#include "app/services/relaunch.h"
#include "app/services/renderingpanels.h"
#include "app/services/settingswindow.h"
#include "app/shell/enginesettings.h"
#include "bridge/localizedtext.h"
#include "engine/localization.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

#ifndef MORVEL_VERSION_HASH
// Keeps the string literal in aboutCredits well formed when the build defines no hash.
#define MORVEL_VERSION_HASH ""
#endif

MainWindow::MainWindow(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme,
                       MainViewContainer::Parts parts, QWidget* parent)
    : QMainWindow(parent), engine_(engine), control_(control),
      container_(new MainViewContainer(engine, control, scheme, std::move(parts))) {
    setObjectName(QStringLiteral("morvel-window"));
    setWindowTitle(QStringLiteral("Morvel"));
    // The container was made without a parent; from here the window owns it, so container_ needs
    // no delete.
    setCentralWidget(container_);

    // This menu is added before AppCommands gets the menu bar, which keeps it in front of the
    // command menus.
    application_ = menuBar()->addMenu(localizedText(menutext::morvel));
    QMenu* application = application_;
    about_ = application->addAction(localizedText(menutext::about));
    about_->setObjectName(QStringLiteral("aboutAction"));
    // The roles given to About, Settings and Quit let macOS move these entries into its own
    // application menu, whatever their translated text.
    about_->setMenuRole(QAction::AboutRole);
    connect(about_, &QAction::triggered, this, [this] {
        QMessageBox::about(this, localizedText("About Morvel"), aboutText());
    });
    application->addSeparator();
    settingsAction_ = application->addAction(localizedText(menutext::settings) + QStringLiteral("…"));
    settingsAction_->setObjectName(QStringLiteral("settingsAction"));
    settingsAction_->setMenuRole(QAction::PreferencesRole);
    // Ctrl+comma comes first because a menu shows the first shortcut in the list. The platform's
    // own Preferences keys follow, skipping one that is already there, so that the same sequence
    // is not listed twice. On macOS Qt::CTRL means the Command key.
    QList<QKeySequence> settingsKeys{QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    for (auto const& key : QKeySequence::keyBindings(QKeySequence::Preferences))
        if (!settingsKeys.contains(key)) settingsKeys << key;
    settingsAction_->setShortcuts(settingsKeys);
    connect(settingsAction_, &QAction::triggered, this, &MainWindow::showSettings);
    // The rendering panels are a developer's tool, offered only in a developer's run.
    if (qEnvironmentVariableIntValue("MORVEL_DEVELOPER") == 1) {
        QAction* rendering = application->addAction(QStringLiteral("Rendering…"));
        rendering->setObjectName(QStringLiteral("renderingPanelsAction"));
        connect(rendering, &QAction::triggered, this, &MainWindow::showRenderingPanels);
    }
    application->addSeparator();
    QAction* quit = application->addAction(localizedText(menutext::quit));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    commands_ = new AppCommands(control_, *menuBar(), *this);
    offerMenusToKeyboard(*menuBar(), *this);
    exchange_ = new ExchangePresenter(control_, UserSettings::standard(), *this);
    feedback_ = new FeedbackPresenter(control_, *this);
    videoTutorials_ = new VideoTutorialPresenter(control_, scheme, *this);

    connect(&control_, &ZephanControl::filesErrorMessageChanged, this, &MainWindow::showFilesError);
    longOperation_ = new LongOperationModalView(control_, scheme, container_);
    // Placed once the menus and the container give the window its least size.
    layout()->activate();
    new WindowPlacement(*this, QSize(1280, 800), UserSettings::standard());
}

QString MainWindow::aboutText() {
    // Both values go into one arg call, which fills the places in a single pass: a percent sign
    // inside the version text is not taken for another place.
    return QStringLiteral("Morvel %1\n%2").arg(programVersion().text(), aboutCredits());
}

QString MainWindow::aboutCredits() {
    const QString hash = QStringLiteral(MORVEL_VERSION_HASH);
    return (hash.isEmpty() ? QStringLiteral("-") : hash) + QStringLiteral(" ") + QChar(0x2748);
}

// Can be called again with another updater: the earlier entry and presenter are deleted before
// their successors are made, and on the first call both deletes meet null and do nothing.
void MainWindow::offerUpdateCheck(Updater& updater) {
    delete checkForUpdates_;
    // The list is read after the old entry is deleted, so the entry after About is the separator
    // again. With About at index 0 and the separator at 1, the new entry is inserted before index
    // 1 and lands between them. Were About last, value would give null and insertAction would
    // append.
    const auto actions = application_->actions();
    QAction* const afterAbout = actions.value(actions.indexOf(about_) + 1, nullptr);
    checkForUpdates_ = new CheckForUpdatesView(updater, application_);
    application_->insertAction(afterAbout, checkForUpdates_);
    delete updatePresenter_;
    updatePresenter_ = new UpdatePresenter(updater, QCoreApplication::applicationVersion(),
                                           [](QUrl const& page) { return QDesktopServices::openUrl(page); }, *this);
}

void MainWindow::showSettings() {
    // The pointer is a QPointer, so a window that has been destroyed reads as null and is made
    // anew; otherwise the existing one is shown again with its state.
    if (!settingsWindow_) {
        settingsWindow_ = new SettingsWindow(UserSettings::standard(), [this](const QString& code) {
            // Closed before the new instance starts, which then finds the project free and its thumbnail written.
            control_.closeCurrentProject();
            relaunchWithLanguage(code, UserSettings::standard(), programRelauncher());
        }, 0, this);
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void MainWindow::showRenderingPanels() {
    // Made once and reused like the settings window, so the defaults below are computed only when
    // a new panel window is needed.
    if (!renderingPanels_) {
        // "Reset Defaults" gives the tolerances of a light, metric settings record.
        const auto defaults = makeEngineSettings(ColorScheme::Light, 0);
        renderingPanels_ = new RenderingPanels(engine_, UserSettings::standard(),
                                               {defaults.maxMeshAngleError, defaults.maxMeshChordalError}, this);
    }
    renderingPanels_->show();
    renderingPanels_->raise();
    renderingPanels_->activateWindow();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Sent after the base class has handled the event, and again at each later show, such as a
    // return from the minimised state. Receivers must therefore bear repeated calls.
    emit contentAppeared();
}

// Brings the alert in line with the controller's current message: no message closes it, a first
// message creates it, and a further message while it is open replaces its text in place.
void MainWindow::showFilesError() {
    auto const& error = control_.filesErrorMessage();
    if (!error) {
        // Taken back, not answered: its closing tells the controller nothing.
        if (QPointer<QMessageBox> taken = std::exchange(alert_, nullptr)) {
            taken->disconnect(this);
            taken->close();
        }
        return;
    }
    if (!alert_) {
        alert_ = new QMessageBox(this);
        alert_->setObjectName(QStringLiteral("filesErrorAlert"));
        // The alert frees itself once closed, and the QPointer keeps alert_ from dangling if that
        // happens by another route.
        alert_->setAttribute(Qt::WA_DeleteOnClose);
        alert_->setWindowModality(Qt::WindowModal);
        alert_->addButton(QString::fromStdString(Localization::localized("Cancel")), QMessageBox::RejectRole);
        // Answered by its button or Escape: once it has gone, the next message gets an alert
        // of its own rather than the closing one.
        connect(alert_, &QMessageBox::finished, this, [this] {
            alert_ = nullptr;
            // The answer waits for the next turn of the event loop and carries a copy of the
            // message that was on show. If message A is dismissed and B arrives before the timer
            // fires, the comparison fails and B is left standing for its own alert instead of
            // being cleared unread.
            QTimer::singleShot(0, this, [this, answered = control_.filesErrorMessage()] {
                if (control_.filesErrorMessage() == answered) control_.answerFilesErrorMessage();
            });
        });
    }
    alert_->setText(error->title);
    alert_->setInformativeText(error->description);
    // Unlike exec, open returns at once, so the controller's signal is not held up while the user
    // reads.
    alert_->open();
}
