/*
 * Lays out an open project: a toolbar on top, and below it a splitter with the sidebar and the
 * content view. The title field reads the project name from the control when shown, and writes a
 * submitted name to both the engine and the control. The back button asks the control to close the
 * project, and leaving the title returns the keyboard to the 3D view. The engine, control and
 * scheme are held elsewhere and passed down by reference.
 */
#include "app/shell/mainview.h"

#include "app/projects/projectnametext.h"
#include "app/shell/appsidebar.h"
#include "app/shell/shellicons.h"
#include "app/shell/submitfeedbackbutton.h"
#include "app/toolbar/commandbuttons.h"
#include "app/toolbar/toolbarcontrols.h"
#include "bridge/localizedtext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>


ToolbarTitle::ToolbarTitle(EngineCalls& engine, ZephanControl& control, QWidget* parent)
    : ProjectNameField(parent), engine_(engine), control_(control) {
    setObjectName(QStringLiteral("ToolbarTitle"));
    // Narrower in a small window, so the bar's buttons stay on it.
    setMinimumWidth(100);
    // With the minimum of 100, the Expanding policy lets the title vary between 100 and 200 wide.
    setMaximumWidth(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrame(false);
    connect(this, &ProjectNameField::submitted, this, [this](QString const& name) {
        // The engine renames the project, and the control is given the same text, so whatever
        // shows the control's name follows without asking the engine.
        engine_.renameCurrentProject(name.toStdString());
        control_.setCurrentProjectName(name);
    });
}

void ToolbarTitle::showEvent(QShowEvent* event) {
    // Read at every show event, so the name must already be in the control when the view appears.
    // openNewProjectInterim therefore sets it before leaving the picker.
    startEditing(shownProjectName(control_.currentProjectName()));
    ProjectNameField::showEvent(event);
}

MainView::MainView(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, ViewFactory const& makeView,
                   QWidget* parent)
    : QWidget(parent), back_(new QToolButton(this)), title_(new ToolbarTitle(engine, control, this)),
      sidebar_(new AppSideBar(engine, control, scheme, this)), content_(nullptr) {
    setObjectName(QStringLiteral("MainViewLayout"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    // The command group sits at the toolbar's centre: the two sides share the rest equally.
    auto* bar = new QGridLayout(toolbar);
    bar->setContentsMargins(8, 4, 8, 4);
    auto* row = new QHBoxLayout;
    auto* trailing = new QHBoxLayout;
    bar->addLayout(row, 0, 0);
    bar->addWidget(new ToolbarControls(control, scheme, toolbar), 0, 1);
    bar->addLayout(trailing, 0, 2);
    bar->setColumnStretch(0, 1);
    bar->setColumnStretch(2, 1);
    // The stretch comes before the buttons and pushes them to the right edge. In the left row it
    // comes last, which keeps the back button and the title at the left.
    trailing->addStretch(1);
    trailing->addWidget(new SubmitFeedbackButton(control, scheme, toolbar));
    for (auto key : {ZPCommandKey::Import, ZPCommandKey::Export})
        trailing->addWidget(new zpButtonCommandToolbar(ZPCommand::command(key), control, scheme, toolbar));
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setIcon(chevronBackwardIcon(palette().color(QPalette::WindowText)));
    back_->setIconSize(QSize(20, 20));
    back_->setToolTip(localizedText("Back"));
    back_->setAutoRaise(true);
    row->addWidget(back_);
    row->addWidget(title_);
    row->addStretch(1);
    column->addWidget(toolbar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    // Created here and not in the initializer list, because its parent, the splitter, does not
    // exist until now.
    content_ = new ContentView(engine, control, scheme, makeView, split);
    split->addWidget(sidebar_);
    split->addWidget(content_);
    // Index 1 is the content view, as the sidebar was added first. Extra width goes to it, and the
    // sidebar keeps its size when the window grows.
    split->setStretchFactor(1, 1);
    // The two sizes need not add up to the real width: QSplitter shares out the difference.
    split->setSizes({sidebar_->sizeHint().width(), 1000});
    column->addWidget(split, 1);

    // The captures refer to the caller's objects, not to the constructor's parameters, so they
    // stay valid afterwards as long as the engine and control outlive this view.
    connect(back_, &QToolButton::clicked, this, [&engine, &control] { closeProject(engine, control); });
    // The 3D view is looked up when the signal arrives, so the focus goes to the one the content
    // view holds at that moment.
    connect(title_, &ToolbarTitle::left, this, [this] { content_->view3d()->setFocus(); });
}

// Static and without use of any member, so it can be called when no MainView is at hand.
void MainView::closeProject(EngineCalls&, ZephanControl& control) { control.closeCurrentProject(); }
