// The one main window, "Morvel": the container, the About, update check, Settings and Quit entries, the
// command menus, the file dialogs, and the alert that shows a file operation's error until its button clears it.
#pragma once

#include "app/services/renderingpanels.h"
#include "app/services/settingswindow.h"
#include "app/shell/mainviewcontainer.h"

class AppCommands;
class CheckForUpdatesView;
class ExchangePresenter;
class FeedbackPresenter;
class LongOperationModalView;
class VideoTutorialPresenter;
class Updater;
class UpdatePresenter;

#include <QMainWindow>
#include <QPointer>

#include <QMessageBox>

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, MainViewContainer::Parts parts,
               QWidget* parent = nullptr);

    MainViewContainer* container() const { return container_; }
    QMessageBox* filesErrorAlert() const { return alert_; }
    // The sheet over the content while a long operation runs.
    LongOperationModalView* longOperationSheet() const { return longOperation_; }
    // The menus of the commands, in the menu bar after the application's own.
    AppCommands* commands() const { return commands_; }
    // The export and import dialogs, panels and overlay.
    ExchangePresenter* exchange() const { return exchange_; }
    // The feedback sheet, presented while the controller asks for it.
    FeedbackPresenter* feedback() const { return feedback_; }
    // The video sheet, while the controller presents it.
    VideoTutorialPresenter* videoTutorials() const { return videoTutorials_; }
    // About's text: "Morvel <version>", the version as the release notes give it, then the credits.
    static QString aboutText();
    // "<build hash> ❈", or "- ❈" when the build has none.
    static QString aboutCredits();
    // The application menu's "Settings…" entry and the window it opens (made at its first opening).
    QAction* settingsAction() const { return settingsAction_; }
    SettingsWindow* settingsWindow() const { return settingsWindow_; }
    void showSettings();
    // The application menu's "About Morvel" entry, and "Check for Updates…" in the group
    // right after it, built over the application's updater (none until offered), with
    // the dialogs that show how its checks end.
    QAction* aboutAction() const { return about_; }
    void offerUpdateCheck(Updater& updater);
    CheckForUpdatesView* checkForUpdatesAction() const { return checkForUpdates_; }
    UpdatePresenter* updatePresenter() const { return updatePresenter_; }

signals:
    // Each time the content appears (the hand-over of files waits for the first).
    void contentAppeared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFilesError();
    void showRenderingPanels();

    EngineCalls& engine_;
    ZephanControl& control_;
    MainViewContainer* container_;
    AppCommands* commands_ = nullptr;
    ExchangePresenter* exchange_ = nullptr;
    FeedbackPresenter* feedback_ = nullptr;
    VideoTutorialPresenter* videoTutorials_ = nullptr;
    LongOperationModalView* longOperation_ = nullptr;
    QPointer<QMessageBox> alert_;
    QMenu* application_ = nullptr;
    QAction* about_ = nullptr;
    CheckForUpdatesView* checkForUpdates_ = nullptr;
    UpdatePresenter* updatePresenter_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QPointer<SettingsWindow> settingsWindow_;
    QPointer<RenderingPanels> renderingPanels_;
};
