/*
 * Builds the window's menu bar and switches its entries on and off as the application's state
 * changes. The constructor fills the menus from left to right, puts the command entries it makes
 * into entries_ for lookup by key, and puts those with a condition into gated_ beside the state
 * they need. Three signals of the control lead to refresh, which asks allows about each pair in
 * gated_. The getting-started entry stays outside that path and follows the feed instead, and the
 * colour panel is made at its first showing.
 */
#include "app/commands/appcommands.h"

#include "app/commands/menutexts.h"
#include "bridge/control/zephancontrol.h"
#include "engine/localization.h"

#include <QColorDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

QString translated(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

// The window becomes the parent, so it deletes this object. The control is held by reference here
// and in each entry, so it must outlive them.
AppCommands::AppCommands(ZephanControl& control, QMenuBar& bar, QWidget& window)
    : QObject(&window), control_(control), window_(window) {
    using K = ZPCommandKey;
    // Hides the member entry(key) for the rest of the constructor. The new entry is a child of its
    // menu, and goes into entries_ so that the lookup by key finds it.
    auto entry = [this](K key, QMenu* menu) {
        auto* e = new CommandEntry(key, control_, menu);
        showMenuText(*e);
        menu->addAction(e);
        entries_ << e;
        return e;
    };
    // Fills a menu from its command list and answers the new entries, so that the call can be
    // wrapped in gate.
    auto menuOf = [this](CommandMenu which, QMenu* menu) {
        auto added = addCommandMenu(*menu, which, control_);
        entries_ << added;
        return added;
    };

    file_ = bar.addMenu(translated(menutext::file));
    file_->setObjectName(QStringLiteral("fileMenu"));
    // Needs::idle rather than project: a new project, like an import below, can be started while
    // the project browser is shown.
    gate(entry(K::NewProject, file_), Needs::idle);
    file_->addSeparator();
    gate(entry(K::CloseProject, file_), Needs::project);
    // The save entries have no place here: a project is saved as it changes.
    file_->addSeparator();
    gate(entry(K::Import, file_), Needs::idle);
    gate(entry(K::Export, file_), Needs::project);

    edit_ = bar.addMenu(translated(menutext::edit));
    edit_->setObjectName(QStringLiteral("editMenu"));
    gate(menuOf(CommandMenu::Undo, edit_), Needs::project);

    view_ = bar.addMenu(translated(menutext::view));
    view_->setObjectName(QStringLiteral("viewMenu"));
    gate(menuOf(CommandMenu::View, view_), Needs::project);
    // A plain action, neither in entries_ nor in gated_, so it stays enabled without a project and
    // during long operations. For that reason the View menu's own title is not gated either.
    showColors_ = view_->addAction(translated(menutext::showColors));
    showColors_->setObjectName(QStringLiteral("ShowColors"));
    showColors_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(showColors_, &QAction::triggered, this, &AppCommands::showColorPanel);

    sketch_ = bar.addMenu(translated(menutext::sketch));
    sketch_->setObjectName(QStringLiteral("sketchMenu"));
    gate(menuOf(CommandMenu::Sketch, sketch_), Needs::sketchTool);
    // The menu's title in the bar is gated along with its entries, so the whole menu greys out
    // outside the sketch tool.
    gated_.emplace_back(sketch_->menuAction(), Needs::sketchTool);

    modelling_ = bar.addMenu(translated(menutext::modelling));
    modelling_->setObjectName(QStringLiteral("modellingMenu"));
    gate(menuOf(CommandMenu::Modelling, modelling_), Needs::project);
    gated_.emplace_back(modelling_->menuAction(), Needs::project);

    transform_ = bar.addMenu(translated(menutext::transform));
    transform_->setObjectName(QStringLiteral("transformMenu"));
    gate(menuOf(CommandMenu::Transform, transform_), Needs::project);
    gated_.emplace_back(transform_->menuAction(), Needs::project);

    help_ = bar.addMenu(translated(menutext::help));
    help_->setObjectName(QStringLiteral("helpMenu"));
    // The closing divider stays.
    help_->setSeparatorsCollapsible(false);
    // The Help entries get no gate and work in any state; the returned list can be dropped because
    // menuOf has already stored them.
    menuOf(CommandMenu::Help, help_);
    connect(&control_.appfeedManager(), &AppfeedManager::appfeedChanged, this, &AppCommands::showGettingStarted);
    // Runs after the Help menu is filled, because it looks up the getting-started entry and uses
    // it at once.
    showGettingStarted();

    connect(&control_, &ZephanControl::isProjectPickerPresentedChanged, this, &AppCommands::refresh);
    connect(&control_, &ZephanControl::modeChanged, this, &AppCommands::refresh);
    connect(&control_, &ZephanControl::longOperationRunningChanged, this, &AppCommands::refresh);
    // The signals report changes only, so the starting state is applied once by hand, after the
    // last gate call.
    refresh();
}

// Answers the first entry made with that key, in the order the menus were filled, or nullptr.
CommandEntry* AppCommands::entry(ZPCommandKey key) const {
    for (auto* e : entries_)
        if (e->key() == key) return e;
    return nullptr;
}

void AppCommands::gate(const QList<CommandEntry*>& entries, Needs needs) {
    for (auto* e : entries) gated_.emplace_back(e, needs);
}

// Turns a need into yes or no from the control's present state. During a long operation idle is
// false, so project and sketchTool fail too, even with a project open in sketch mode.
bool AppCommands::allows(Needs needs) const {
    // While a long operation runs, the engine may be busy on another thread: no
    // entry may reach it, nor start another project flow.
    const bool idle = !control_.longOperationRunning();
    const bool projectOpen = !control_.isProjectPickerPresented();
    switch (needs) {
    case Needs::nothing: return true;
    case Needs::idle: return idle;
    case Needs::project: return idle && projectOpen;
    case Needs::sketchTool: return idle && control_.mode() == zp::input_mode::Sketch;
    }
    // Reached only by a value outside the enum, which leaves the action disabled.
    return false;
}

void AppCommands::refresh() {
    // Every action is switched itself: a disabled menu alone would leave its shortcuts live.
    for (auto const& [action, needs] : gated_) action->setEnabled(allows(needs));
}

void AppCommands::showGettingStarted() {
    // Without a feed there is no video to play: the entry says so instead of opening an empty sheet.
    CommandEntry* gettingStarted = entry(ZPCommandKey::GettingStarted);
    const bool available = control_.appfeedManager().tutorialTip(QStringLiteral("default"), QString()).has_value();
    // Safe from being overwritten by refresh, since this entry is not in gated_. Both the state
    // and the text are set on each call, so the usual title returns when a feed arrives later.
    gettingStarted->setEnabled(available);
    gettingStarted->setText(translated(available ? menuEntryTextKey(ZPCommandKey::GettingStarted)
                                                 : menutext::noGettingStarted));
}

// Null until the panel is first shown, and null again if the dialog is destroyed, because a
// QPointer clears itself.
QColorDialog* AppCommands::colorPanel() const { return colorPanel_.data(); }

void AppCommands::showColorPanel() {
    if (!colorPanel_) {
        colorPanel_ = new QColorDialog(&window_);
        colorPanel_->setObjectName(QStringLiteral("sharedColorPanel"));
        // Our own panel, whose colours can be dragged onto the model; no buttons, it only offers colours.
        colorPanel_->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
        // Not modal, so the model stays reachable while the panel is open; dragging a colour onto
        // it depends on this.
        colorPanel_->setModal(false);
    }
    colorPanel_->show();
    // show does nothing for a panel that is already visible, so raise brings it back to the front.
    colorPanel_->raise();
}
