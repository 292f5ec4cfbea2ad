// The open project's window content: a toolbar with the back button and the
// editable project title, above the element sidebar's place and the content view.
// The back button closes the project after the 3D view has written its thumbnail.
#pragma once

#include "app/projects/projectnamefield.h"
#include "app/shell/contentview.h"

#include <QWidget>

class QSplitter;
class QToolButton;

// The project's name in the toolbar: loaded when shown, renamed on Return only (a
// blank name is refused and the name in force shown again, as after Escape); focus
// goes back to the 3D view.
class ToolbarTitle : public ProjectNameField {
    Q_OBJECT
public:
    ToolbarTitle(EngineCalls& engine, ZephanControl& control, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    EngineCalls& engine_;
    ZephanControl& control_;
};

class MainView : public QWidget {
    Q_OBJECT
public:
    MainView(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, ViewFactory const& makeView,
             QWidget* parent = nullptr);

    ContentView* content() const { return content_; }
    QWidget* sidebarSlot() const { return sidebar_; }
    QToolButton* backButton() const { return back_; }
    ToolbarTitle* title() const { return title_; }

    // Thumbnail, close, browser: what the back button and the close command do.
    static void closeProject(EngineCalls& engine, ZephanControl& control);

private:
    QToolButton* back_;
    ToolbarTitle* title_;
    QWidget* sidebar_;
    ContentView* content_;
};
