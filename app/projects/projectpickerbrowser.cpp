/*
 * Shows the project store as a page: a toolbar, a strip, and below it either the project grid or
 * the welcome view, chosen anew when the project list changes. The views share state_, which
 * carries the colours, the selected id, the name being edited and the actions set up here. Those
 * actions call the engine, the controller or the folder operations, and failures are told through
 * the controller. Opening and exporting run in the background, with the operation-in-progress flag
 * set before the start and taken back if the start is refused or the opening fails.
 */
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/strokedicon.h"

#include "app/projects/bubbleandpencilicon.h"
#include "app/projects/folderoperations.h"
#include "app/projects/projectfolders.h"
#include "app/projects/projectsgrid.h"
#include "app/projects/projecttile.h"
#include "app/projects/tutorialsstrip.h"
#include "app/projects/welcomeview.h"
#include "bridge/control/commandtable.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"
#include "engine/projectlock.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

// A tray with an arrow coming down into it.
QIcon trayArrowDownIcon(QColor const& color, int size) {
    // Coordinates are fractions of s, with y growing downwards. The tray's rim is at 0.42 and its
    // floor at 0.88, so a shaft from 0.1 to 0.64 ends inside it; the rim is open from 0.32 to
    // 0.68, wide enough for the arrowhead's 0.36 to 0.64.
    return strokedIcon(color, size, 0.08, [](QPainter& painter, double s) {
        QPainterPath tray;
        tray.moveTo(s * 0.32, s * 0.42);
        tray.lineTo(s * 0.15, s * 0.42);
        tray.lineTo(s * 0.15, s * 0.88);
        tray.lineTo(s * 0.85, s * 0.88);
        tray.lineTo(s * 0.85, s * 0.42);
        tray.lineTo(s * 0.68, s * 0.42);
        painter.drawPath(tray);
        painter.drawLine(QPointF(s * 0.5, s * 0.1), QPointF(s * 0.5, s * 0.64));
        painter.drawLine(QPointF(s * 0.36, s * 0.5), QPointF(s * 0.5, s * 0.64));
        painter.drawLine(QPointF(s * 0.64, s * 0.5), QPointF(s * 0.5, s * 0.64));
    });
}

}  // namespace

ProjectPickerBrowser::ProjectPickerBrowser(EngineCalls& engine, ZephanControl& control, Places places,
                                           QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control), places_(std::move(places)) {
    setObjectName(QStringLiteral("ProjectPicker"));
    // A project put back from the Trash meanwhile shows again, once the worker has taken it in.
    control_.adoptRestoredProjects([self = QPointer<ProjectPickerBrowser>(this)] {
        // The browser may be closed before the worker is done, hence the test.
        if (self) self->projects_.reload();
    });
    setAccessibleName(QStringLiteral("ProjectPicker"));
    // The colours and actions go into state_ before the strip and the grid or welcome view are
    // built, since those are handed state_ in their constructors.
    state_.colorOf = places_.colorOf;
    // colorOf may be unset; the widget's own palette then supplies this colour and the icons'
    // foreground.
    const QColor background = state_.colorOf ? state_.colorOf("mvlBackground") : palette().color(QPalette::Window);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, background);
    setPalette(ground);
    setAutoFillBackground(true);

    state_.actions.open = [this](Project const& p) { openAction(p); };
    state_.actions.exportProject = [this](Project const& p) { exportAction(p); };
    state_.actions.duplicate = [this](Project const& p) { tellFailure("Duplicate", duplicateProject(projects_, p)); };
    // Only marks the tile as being edited; the new name arrives later through commitRename.
    state_.actions.rename = [this](Project const& p) { state_.setEditingNameId(p.id); };
    // The project passed in is not used: the confirmation works on the selected id, so the tile
    // must have been selected before this is called.
    state_.actions.prepareDelete = [this](Project const&) { confirmMoveToBin(); };
    state_.actions.commitRename = [this](QString const& id, QString const& name) {
        const bool renamed = engine_.renameProject(id.toStdString(), name.toStdString());
        // A failure is told only if the project is still listed, because its text is made from the
        // record. The reload below runs either way, so after a refused rename the list is read
        // again too.
        if (auto project = projects_.find(id); !renamed && project) tellFailure("Rename", renameFailure(*project, name));
        projects_.reload();
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("BrowserToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(8, 4, 12, 4);
    row->addStretch(1);
    const QColor foreground = state_.colorOf ? state_.colorOf("mvlForeground") : palette().color(QPalette::WindowText);
    feedback_ = new QToolButton(toolbar);
    feedback_->setObjectName(QStringLiteral("feedback"));
    feedback_->setIcon(bubbleAndPencilIcon(foreground, 20));
    feedback_->setIconSize(QSize(20, 20));
    feedback_->setAutoRaise(true);
    feedback_->setToolTip(ZPCommand::command(ZPCommandKey::Feedback).tooltip);
    feedback_->setAccessibleName(feedback_->toolTip());
    row->addWidget(feedback_);
    newProject_ = new QToolButton(toolbar);
    newProject_->setObjectName(QStringLiteral("newProject"));
    newProject_->setIcon(plusSquareIcon(foreground, 20));
    newProject_->setIconSize(QSize(20, 20));
    newProject_->setAutoRaise(true);
    {
        // The File menu's entry holds the shortcut: a second holder would make the key ambiguous.
        const ZPCommand newProject = ZPCommand::command(ZPCommandKey::NewProject);
        newProject_->setToolTip(newProject.tooltip + QStringLiteral(" ") + newProject.shortcutDescription());
        newProject_->setAccessibleName(newProject.tooltip);
    }
    row->addWidget(newProject_);
    import_ = new QToolButton(toolbar);
    import_->setObjectName(QStringLiteral("importFile"));
    import_->setIcon(trayArrowDownIcon(foreground, 20));
    import_->setIconSize(QSize(20, 20));
    import_->setAutoRaise(true);
    {
        // Image, text and shortcut come from the command; the File menu holds the shortcut.
        const ZPCommand import = ZPCommand::command(ZPCommandKey::Import);
        const QString keys = import.shortcutDescription();
        // Without a shortcut the tooltip stands alone, which avoids a trailing space.
        import_->setToolTip(keys.isEmpty() ? import.tooltip : import.tooltip + QStringLiteral(" ") + keys);
        import_->setAccessibleName(import.tooltip);
    }
    row->addWidget(import_);
    outer->addWidget(toolbar);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Not a stop of Tab: the grid takes the keys and scrolls the selected tile into view.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Lets the content fill the viewport, which the stretch given to the grid and the welcome view
    // depends on.
    scroll_->setWidgetResizable(true);
    // A bar that is always there keeps the viewport's width the same whether or not the tiles
    // overflow, so the content does not shift sideways.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A wheel notch moves the platform's wheel lines; three lines are about a third of a tile row.
    scroll_->verticalScrollBar()->setSingleStep((ProjectTile::kHeight + ProjectsGrid::kTileBottomPadding) / 9);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("BrowserContent"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(20);
    strip_ = new TutorialsStrip(control_.appfeedManager(), state_, content);
    column_->addWidget(strip_);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);

    connect(feedback_, &QToolButton::clicked, &control_, [this] {
        // A command may come without an action; the click then does nothing.
        if (auto action = ZPCommand::command(ZPCommandKey::Feedback).action) action(control_);
    });
    connect(newProject_, &QToolButton::clicked, &control_, [this] { control_.newProject(); });
    connect(import_, &QToolButton::clicked, &control_, [this] {
        if (auto action = ZPCommand::command(ZPCommandKey::Import).action) action(control_);
    });
    connect(&projects_, &Projects::projectsChanged, this, &ProjectPickerBrowser::showGridOrWelcome);
    // The column holds neither view yet, so the first choice is made here; later ones come through
    // the signal connected above.
    showGridOrWelcome();
}

namespace {

// Out of the column at once; deleted when the event loop comes back.
void retire(QWidget* widget) {
    // Null when there is nothing to replace, as on the first call from the constructor.
    if (!widget) return;
    widget->hide();
    // The replacement joins the same column straight after this, and would share the space with
    // the old widget until the deletion if that stayed in the layout.
    if (auto* parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
    // If the list changes during one of the widget's own actions, its handler is still running
    // here, and deleting it at once would pull the object from under that call.
    widget->deleteLater();
}

}  // namespace

// Builds a view only when the list goes from empty to filled or back; otherwise the present one
// stays. After each call exactly one of grid_ and welcome_ is set. The retired pointer must be
// nulled, or the next change would find it set and build nothing.
void ProjectPickerBrowser::showGridOrWelcome() {
    const bool empty = projects_.projects().empty();
    if (empty && !welcome_) {
        retire(grid_);
        grid_ = nullptr;
        WelcomeToMorvelView::Actions actions;
        actions.newProject = [this] { control_.newProject(); };
        actions.addSample = [this] { addSampleProject(projects_, places_.sampleArchive); };
        actions.channel = places_.channel;
        welcome_ = new WelcomeToMorvelView(state_, std::move(actions), column_->parentWidget());
        column_->addWidget(welcome_, 1);
    } else if (!empty && !grid_) {
        retire(welcome_);
        welcome_ = nullptr;
        grid_ = new ProjectsGrid(projects_, state_, column_->parentWidget());
        column_->addWidget(grid_, 1);
    }
}

void ProjectPickerBrowser::openAction(Project const& project) {
    // One opening at a time: the engine holds one document.
    if (control_.isBusyWithFiles()) return;
    if (project.unreadable) {
        // Its rights may have changed since the list was read: listed again, it opens at the
        // next tap; still forbidden, it is said why.
        projects_.reload();
        // A folder that has vanished meanwhile also ends the tap without a message.
        if (auto now = projects_.find(project.id); !now || !now->unreadable) return;
        return tellFailure("Open Project", unreadableProjectText(project));
    }
    state_.setSelectedProjectID(project.id);
    state_.setOperationInProgress(true);
    QPointer<ProjectPickerBrowser> self(this);
    ZephanControl* control = &control_;
    // The callback may run after the browser is gone. It therefore tells the controller of a
    // success before it looks at self, and tests self before touching state_. The controller is
    // held by a plain pointer and must outlive the opening.
    const bool started = control_.openProjectInBackground(project, [self, control, project](bool opened) {
        if (opened) {
            control->setIsProjectPickerPresented(false);
            return;
        }
        if (!self) return;
        self->state_.setOperationInProgress(false);
        // One reason for a failed opening is that another program has taken the project, so the
        // lock is asked again.
        self->markIfOpenElsewhere(project);
    });
    // Clears the flag without relying on the callback being called for an opening that never
    // started.
    if (!started) state_.setOperationInProgress(false);
}

// Opens the project as openAction does but leaves the browser presented, so the operation flag has
// to be cleared after a success as well as after a failure.
void ProjectPickerBrowser::exportAction(Project const& project) {
    if (control_.isBusyWithFiles()) return;
    // The selection stays as the grid set it.
    state_.setOperationInProgress(true);
    QPointer<ProjectPickerBrowser> self(this);
    ZephanControl* control = &control_;
    const bool started = control_.openProjectInBackground(project, [self, control, project](bool opened) {
        // The project stays open behind the browser, the dialog over it.
        if (opened) control->setIsPresentingExporting(true);
        if (!self) return;
        self->state_.setOperationInProgress(false);
        if (!opened) self->markIfOpenElsewhere(project);
    });
    if (!started) state_.setOperationInProgress(false);
}

// Asks the lock itself, not the record's inUse, which dates from the last reading of the list. If
// nobody else holds the project, the list is left as it is.
void ProjectPickerBrowser::markIfOpenElsewhere(Project const& project) {
    // Taken by another program after the list was read: its tile says so from now on.
    if (isOpenElsewhere(project)) projects_.reload();
}

// An empty failure means success, so callers can pass an operation's result straight in. titleKey
// is still to be translated, while the failure is already in the user's words.
void ProjectPickerBrowser::tellFailure(const char* titleKey, std::optional<QString> const& failure) {
    if (failure) control_.setFilesErrorMessage(ErrorMessage{localized(titleKey), *failure});
}

// Asks before the selected project goes to the bin. The dialog keeps no id of its own: the Delete
// handler reads the selection when it is clicked, so the selection has to last until one of the
// two buttons clears it.
void ProjectPickerBrowser::confirmMoveToBin() {
    if (confirmation_) return;
    // Taken by another program since the menu opened: nothing to confirm.
    if (auto const& id = state_.selectedProjectID()) {
        if (auto project = projects_.find(*id); project && isOpenElsewhere(*project)) {
            state_.setSelectedProjectID(std::nullopt);
            // The id comes from the record found above, since the selection was cleared one line
            // earlier and id may refer to it.
            tellFailure("Move to Bin", moveSelectedProjectToBin(engine_, projects_, project->id));
            return;
        }
    }
    const QString title = localized("Move to Bin");
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("moveToBinConfirmation"));
    // open() returns at once, so the dialog cannot live on the stack. Deleting itself on close
    // keeps used dialogs from piling up as children of the browser.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowTitle(title);
    alert->setText(title);
    if (auto const& id = state_.selectedProjectID())
        if (auto project = projects_.find(*id))
            alert->setInformativeText(project->name + QStringLiteral(" - ") + localized("Will be moved to trash."));
    // The project's name is shown as typed, never read as markup.
    if (auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setTextFormat(Qt::PlainText);
    QPushButton* remove = alert->addButton(localized("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    // As the only button with the reject role, it is the one QMessageBox presses for Escape, so
    // that key clears the selection too.
    QPushButton* cancel = alert->addButton(localized("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    connect(remove, &QPushButton::clicked, this, [this] {
        const auto failure = moveSelectedProjectToBin(engine_, projects_, state_.selectedProjectID());
        // Cleared only after the move has read the id, and whether or not the move worked; the
        // failure is kept in a local and told last.
        state_.setSelectedProjectID(std::nullopt);
        tellFailure("Move to Bin", failure);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { state_.setSelectedProjectID(std::nullopt); });
    confirmation_ = alert;
    alert->open();
}
