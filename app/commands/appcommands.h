// The application's menus in the window's menu bar: File (new, close, import,
// export), Edit (undo, redo, appearance), View (the view commands and "Show
// Colors"), Sketch, Modelling, Transform and Help. Entries that need an open
// project are disabled while the project browser is shown; the Sketch menu only
// works in the sketch tool. A disabled entry's shortcut does not fire.
#pragma once

#include "app/commands/commandmenus.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QColorDialog;
class QMenu;
class QMenuBar;
class QWidget;

class AppCommands : public QObject {
    Q_OBJECT
public:
    // Appends the menus to bar; window owns the shared colour panel.
    AppCommands(ZephanControl& control, QMenuBar& bar, QWidget& window);

    QMenu* fileMenu() const { return file_; }
    QMenu* editMenu() const { return edit_; }
    QMenu* viewMenu() const { return view_; }
    QMenu* sketchMenu() const { return sketch_; }
    QMenu* modellingMenu() const { return modelling_; }
    QMenu* transformMenu() const { return transform_; }
    QMenu* helpMenu() const { return help_; }
    QAction* showColorsAction() const { return showColors_; }
    // The menu bar's entry for the command; none when no menu lists it.
    CommandEntry* entry(ZPCommandKey key) const;
    // The platform's shared colour panel, made the first time "Show Colors" is chosen.
    QColorDialog* colorPanel() const;

private:
    enum class Needs { nothing, idle, project, sketchTool };
    void gate(const QList<CommandEntry*>& entries, Needs needs);
    void gate(CommandEntry* entry, Needs needs) { gate(QList<CommandEntry*>{entry}, needs); }
    bool allows(Needs needs) const;
    void refresh();
    void showGettingStarted();
    void showColorPanel();

    ZephanControl& control_;
    QWidget& window_;
    QMenu* file_ = nullptr;
    QMenu* edit_ = nullptr;
    QMenu* view_ = nullptr;
    QMenu* sketch_ = nullptr;
    QMenu* modelling_ = nullptr;
    QMenu* transform_ = nullptr;
    QMenu* help_ = nullptr;
    QAction* showColors_ = nullptr;
    QPointer<QColorDialog> colorPanel_;
    std::vector<std::pair<QAction*, Needs>> gated_;
    QList<CommandEntry*> entries_;
};
