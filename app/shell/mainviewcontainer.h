// The window's root: the project browser or the open project's view, a layer
// that takes every click and key while a long operation runs, the engine's theme
// kept in step with the colour scheme, and the target of dropped files.
#pragma once

#include "app/shell/colorscheme.h"
#include "app/shell/importablefile.h"
#include "app/shell/mainview.h"

#include <QPointer>
#include <QWidget>

class BusyLayer;

class MainViewContainer : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        ViewFactory makeView;
        // The browser; a bare placeholder when none is given.
        std::function<QWidget*(QWidget* parent)> makeBrowser;
        // Recolours the axis gizmo for a scheme.
        std::function<void(ColorScheme)> loadGizmo;
        ImportFile importFile;
    };

    MainViewContainer(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, Parts parts,
                      QWidget* parent = nullptr);

    // The least room that shows every control of the browser and the project, the side
    // column scrolling; more when the project's bars need it in this language.
    static constexpr QSize kSmallest{600, 380};
    QSize minimumSizeHint() const override;

    QWidget* browser() const { return browser_; }
    MainView* mainView() const { return mainView_; }
    QWidget* busyLayer() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showPickerOrProject();
    void showBusy();
    void sendSettings(ColorScheme scheme);

    EngineCalls& engine_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    Parts parts_;
    QPointer<QWidget> browser_;
    QPointer<MainView> mainView_;
    BusyLayer* busy_ = nullptr;
    bool appeared_ = false;
};

// A placeholder for the project browser: a "New Project" button.
class BrowserPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit BrowserPlaceholder(QWidget* parent = nullptr);
signals:
    void newProjectRequested();
};
