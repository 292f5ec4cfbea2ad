// The screen of the window while no project is edited ("ProjectPicker"): a
// toolbar with Feedback, New Project and Import, then in one scroll area the tutorials strip and the
// grid of projects, or the welcome panel when there are none. It owns the list
// and the selection, opens projects through the controller, and runs the folder
// operations of the tiles' menu. A fresh one is made each time it is shown.
#pragma once

#include "app/projects/browserstate.h"
#include "app/projects/projects.h"

#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class EngineCalls;
class ProjectsGrid;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TutorialsStrip;
class WelcomeToMorvelView;
class ZephanControl;

class ProjectPickerBrowser : public QWidget {
    Q_OBJECT
public:
    struct Places {
        ColorOf colorOf;
        std::optional<QString> sampleArchive;  // none: not found among the resources
        QUrl channel;
    };
    ProjectPickerBrowser(EngineCalls& engine, ZephanControl& control, Places places, QWidget* parent = nullptr);

    Projects& projects() { return projects_; }
    BrowserState& state() { return state_; }
    ProjectsGrid* grid() const { return grid_; }
    WelcomeToMorvelView* welcome() const { return welcome_; }
    QToolButton* feedbackButton() const { return feedback_; }
    TutorialsStrip* tutorialsStrip() const { return strip_; }
    QToolButton* newProjectButton() const { return newProject_; }
    QToolButton* importButton() const { return import_; }
    QMessageBox* deleteConfirmation() const { return confirmation_; }

    void openAction(Project const& project);
    void exportAction(Project const& project);

private:
    void showGridOrWelcome();
    void confirmMoveToBin();
    void markIfOpenElsewhere(Project const& project);
    // Shows why an operation on a project folder failed, under the operation's title.
    void tellFailure(const char* titleKey, std::optional<QString> const& failure);

    EngineCalls& engine_;
    ZephanControl& control_;
    Places places_;
    Projects projects_;
    BrowserState state_;
    QVBoxLayout* column_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QToolButton* feedback_ = nullptr;
    QToolButton* newProject_ = nullptr;
    QToolButton* import_ = nullptr;
    ProjectsGrid* grid_ = nullptr;
    WelcomeToMorvelView* welcome_ = nullptr;
    TutorialsStrip* strip_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};
