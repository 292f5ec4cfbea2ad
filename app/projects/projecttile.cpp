/*
 * Draws one project and turns clicks, menu entries and the rename field into changes of the shared
 * BrowserState and calls of its action callbacks. Only the project's id is kept, so painting,
 * tooltip and actions look the project up anew and get the empty project once it has left the
 * list. The state's change signal leads to stateChanged, which opens or closes the rename field
 * and runs the spinner. Duplicate, rename and Bin are offered only after asking whether the
 * project is open elsewhere, and that question can reload the list and rearrange the grid's tiles
 * while the asking method is still running.
 */
#include "app/projects/projecttile.h"

#include "app/projects/projectdate.h"
#include "app/projects/projectfolders.h"
#include "app/projects/projectnametext.h"
#include "engine/localization.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

using Localization::textKey;

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

// Measured from the tile's top: the pill begins 8 below the thumbnail and ends at 180, 3 above the
// date.
constexpr int kPillTop = 158;
constexpr int kPillHeight = 22;
constexpr int kDateTop = 183;

}  // namespace

ProjectTile::ProjectTile(Project const& project, Projects& projects, BrowserState& state, QWidget* parent)
    : QWidget(parent), projects_(projects), state_(state), docId_(project.id) {
    setObjectName(QStringLiteral("ProjectTile"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_Hover);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        // At 30 degrees every 80 ms a turn takes 12 ticks, a little under a second.
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        update();
    });
    connect(&state_, &BrowserState::changed, this, &ProjectTile::stateChanged);
    connect(&projects_, &Projects::projectsChanged, this, &ProjectTile::refreshToolTip);
    // A tile can be made while its project is already selected or being renamed, so it takes up
    // the present state without waiting for a signal.
    stateChanged();
    refreshToolTip();
}

Project ProjectTile::project() const {
    // Handed out as a copy, because a reload replaces the whole list while a caller may still be
    // using the project.
    if (auto found = projects_.find(docId_)) return *found;
    return Project::empty();
}

// Made on the first rename only: a thousand tiles need no thousand fields.
void ProjectTile::makeRenameField() {
    rename_ = new ProjectNameField(this);
    rename_->setObjectName(QStringLiteral("renameField"));
    rename_->setGeometry(10, kPillTop - 2, kWidth - 20, kPillHeight + 4);
    connect(rename_, &ProjectNameField::submitted, this, [this](QString const& name) {
        // The edit is ended before the name is passed on, so commitRename already finds no name
        // under edit.
        state_.setEditingNameId(std::nullopt);
        if (state_.actions.commitRename) state_.actions.commitRename(docId_, name);
    });
    connect(rename_, &ProjectNameField::left, this, [this] {
        // By the time the field is left, the edit may belong to another tile; clearing it without
        // this check would close that tile's field.
        if (state_.editingNameId() == docId_) state_.setEditingNameId(std::nullopt);
    });
}

void ProjectTile::stateChanged() {
    const bool editing = state_.editingNameId() == docId_;
    if (editing && !rename_) makeRenameField();
    // The state signals for other changes too. Only a hidden field is filled, so text being typed
    // is not overwritten by them; a newly made field counts as hidden.
    if (editing && rename_->isHidden()) {
        rename_->startEditing(shownProjectName(project().name));
        rename_->show();
        rename_->setFocus();
        rename_->selectAll();
    } else if (!editing && rename_ && !rename_->isHidden()) {
        // The keyboard stays with the tile, as after any edit in place; hidden with the
        // keyboard on it, the field would hand it on down the chain.
        if (rename_->hasFocus() && parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
        rename_->hide();
    }
    const bool busy = isSelected() && state_.operationInProgress();
    // A running timer is left alone, since starting it again at every state change would put off
    // its next tick.
    if (busy && !spinner_.isActive()) spinner_.start(80);
    if (!busy) spinner_.stop();
    update();
}

void ProjectTile::refreshToolTip() {
    const Project shown = project();
    if (shown.unreadable) {
        // The span makes Qt take the text as rich text, which the escaping relies on: as plain
        // text the escapes themselves would show.
        setToolTip(QStringLiteral("<span>%1</span>").arg(unreadableProjectText(shown).toHtmlEscaped()));
        return;
    }
    // Rich text would read markup in a name: the tooltip shows it escaped.
    QString tip = QStringLiteral("<span>%1</span>").arg(shownProjectName(shown.name).toHtmlEscaped());
    if (shown.inUse)
        tip += QStringLiteral("<br><span>%1</span>")
                   .arg(localized("Open in another session or on another computer").toHtmlEscaped());
    setToolTip(tip);
}

// The cases go in this order: an unselected tile is only selected; on the selected one an open
// rename, whichever tile it belongs to, is closed; only then is the project opened.
void ProjectTile::tap() {
    if (!isSelected()) {
        state_.setSelectedProjectID(docId_);
        return;
    }
    if (state_.editingNameId()) {
        state_.setEditingNameId(std::nullopt);
        return;
    }
    if (state_.actions.open) state_.actions.open(project());
}

QMenu* ProjectTile::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("tileMenu"));
    auto entry = [this, menu](const char* key, auto run) {
        QAction* action = menu->addAction(localized(key));
        // The tile is the connection's context, so an entry cannot run on a tile that is gone. The
        // project is looked up when the entry is chosen, as the list may have been read again
        // while the menu stood open, and it is selected before the action runs.
        connect(action, &QAction::triggered, this, [this, run] {
            const Project p = project();
            state_.setSelectedProjectID(docId_);
            run(p);
        });
        return action;
    };
    entry(textKey("Open"), [this](Project const& p) {
        if (state_.actions.open) state_.actions.open(p);
    });
    // Nothing of a project that may not be read can be exported, copied, renamed or
    // moved; opening it looks again and says why it does not open.
    const bool unreadable = project().unreadable;
    entry(textKey("Export"), [this](Project const& p) {
        if (state_.actions.exportProject) state_.actions.exportProject(p);
    })->setEnabled(!unreadable);
    menu->addSeparator();
    // For an unreadable project the question is not asked at all. Export above does not depend on
    // the answer and stays on offer for a project in use.
    const bool inUse = unreadable || openElsewhereNow();
    entry(textKey("Duplicate"), [this](Project const& p) {
        if (state_.actions.duplicate) state_.actions.duplicate(p);
    })->setEnabled(!inUse);
    entry(textKey("Rename"), [this](Project const& p) {
        if (state_.actions.rename) state_.actions.rename(p);
    })->setEnabled(!inUse);
    QAction* bin = menu->addAction(localized("Move to Bin"));
    bin->setEnabled(!inUse);
    connect(bin, &QAction::triggered, this, [this] {
        const Project p = project();
        // Cleared before the selection moves here: a selected tile counts as busy while this flag
        // is set and would show the spinner.
        state_.setOperationInProgress(false);
        state_.setSelectedProjectID(docId_);
        if (state_.actions.prepareDelete) state_.actions.prepareDelete(p);
    });
    return menu;
}

// Changed from under the program that has it open, its edits would be lost there.
// Asked now: another session may have opened it since the list was read, and then
// the tile says so at once.
bool ProjectTile::openElsewhereNow() {
    const Project shown = project();
    const bool inUse = isOpenElsewhere(shown);
    // The reload's signal is handled before this returns: the grid syncs and may drop this very
    // tile, but with deleteLater, so the caller can still finish.
    if (inUse != shown.inUse) projects_.reload();
    return inUse;
}

void ProjectTile::startRename() {
    if (project().unreadable || openElsewhereNow()) return;
    // Looked up after the question above, which may have replaced the list.
    const Project p = project();
    state_.setSelectedProjectID(docId_);
    if (state_.actions.rename) state_.actions.rename(p);
}

void ProjectTile::popUpMenu(QPoint globalPos) {
    QMenu* menu = makeContextMenu(this);
    // The popup call returns while the menu is still open, so the menu must outlive this method
    // and free itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QPoint ProjectTile::menuPlaceForKeyboard() const { return mapToGlobal(QPoint(kWidth / 2, kThumbnailHeight / 2)); }

void ProjectTile::mouseReleaseEvent(QMouseEvent* event) {
    // Acting on the release, and only inside the tile, lets a press be called off by moving away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void ProjectTile::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tap();
}

void ProjectTile::contextMenuEvent(QContextMenuEvent* event) {
    popUpMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : menuPlaceForKeyboard());
}

// A padlock and "In use" over the thumbnail's top left corner.
void ProjectTile::paintInUseBadge(QPainter& painter) const {
    // The painter is the one paintEvent goes on drawing with, so font, pen and brush are put back
    // at the end.
    painter.save();
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    painter.setFont(small);
    const QString text = localized("In use");
    const QFontMetrics metrics(small);
    const int height = metrics.height() + 6;
    const int lockWidth = height - 8;
    // From left to right: 8 of margin, the lock, 5 of gap, the text and 9 of margin, so the badge
    // grows with the translated text. Font metrics 14 high give a badge 20 high with a lock 12
    // wide.
    const QRectF badge(8, 8, 8 + lockWidth + 5 + metrics.horizontalAdvance(text) + 9, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 165));
    painter.drawRoundedRect(badge, height / 2.0, height / 2.0);
    const QRectF body(badge.left() + 8, badge.top() + height * 0.45, lockWidth, height * 0.38);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(body, 1.5, 1.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.6));
    const double shackle = lockWidth * 0.62;
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, so this is
    // the upper half of the oval: the shackle.
    painter.drawArc(QRectF(body.center().x() - shackle / 2, badge.top() + height * 0.18, shackle, height * 0.55), 0,
                    180 * 16);
    painter.drawText(QRectF(body.right() + 5, badge.top(), badge.right() - body.right() - 5, height),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    painter.restore();
}

QRect ProjectTile::pillRect(QString const& name) const {
    const int textWidth = fontMetrics().horizontalAdvance(name);
    // Adds 10 on each side of the text: a name 60 wide gets a pill 80 wide starting at x 60. The
    // caller elides to 180, which just fills the tile.
    const int width = std::min(kWidth, textWidth + 20);
    return QRect((kWidth - width) / 2, kPillTop, width, kPillHeight);
}

void ProjectTile::paintEvent(QPaintEvent*) {
    const Project shown = project();
    auto color = [this](const char* name) { return state_.colorOf ? state_.colorOf(name) : QColor(Qt::gray); };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The thumbnail, on its grey ground, rounded, with a soft shadow below.
    const QRectF frame(0.5, 0.5, kWidth - 1, kThumbnailHeight - 1);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 10, 10);
    painter.fillPath(rounded.translated(0, 3), QColor(0, 0, 0, 38));
    painter.fillPath(rounded, color("mvlSystemGrey6"));
    const QImage picture = shown.thumbnailURL ? state_.thumbnails.image(*shown.thumbnailURL) : QImage();
    painter.save();
    painter.setClipPath(rounded);
    if (picture.isNull()) {
        painter.fillRect(frame, color("mvlBackground"));
    } else {
        QSizeF size = picture.size();
        // Fits the whole picture in without stretching it: one of 400 by 400 becomes 149 by 149 in
        // the 199 by 149 frame, with 25 of the grey ground left on either side.
        size.scale(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.drawImage(target, picture);
    }
    // The clip has to end before the outline is drawn, which runs along the frame's edge and would
    // lose its outer part.
    painter.restore();
    const bool selected = isSelected();
    painter.setPen(QPen(color(selected ? "mvlPrimary" : "mvlSystemGrey3"), selected ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    // The selected tile's line is twice as wide and therefore drawn half a unit further in; both
    // lines then end exactly at the widget's edge.
    painter.drawRoundedRect(frame.adjusted(selected ? 0.5 : 0, selected ? 0.5 : 0, selected ? -0.5 : 0,
                                           selected ? -0.5 : 0),
                            5, 5);

    if (shown.inUse) paintInUseBadge(painter);

    // The name pill, elided to the tile's width; the whole name shows as a tooltip.
    if (!rename_ || rename_->isHidden()) {
        const QString name = shown.unreadable ? localized("Cannot be read") : shownProjectName(shown.name);
        const QString elided = fontMetrics().elidedText(name, Qt::ElideRight, kWidth - 20);
        const QRect pill = pillRect(elided);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color("mvlPrimary"));
            painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
        }
        painter.setPen(color(selected ? "mvlBackground" : "mvlForeground"));
        painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, elided);
    }

    QFont caption = font();
    caption.setPointSizeF(font().pointSizeF() * 0.85);
    painter.setFont(caption);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    // An unreadable folder's date is none it was saved at.
    if (!shown.unreadable)
        painter.drawText(QRect(0, kDateTop, kWidth, kHeight - kDateTop), Qt::AlignHCenter | Qt::AlignTop,
                         projectDateText(shown.date));

    if (spinner_.isActive()) {
        const QRectF square(kWidth / 2.0 - 16, kThumbnailHeight / 2.0 - 16, 32, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 90));
        painter.drawRoundedRect(square.adjusted(-8, -8, 8, 8), 10, 10);
        QPen arc(Qt::white, 3);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Positive angles run counterclockwise in Qt, so the negated start turns the three-quarter
        // arc clockwise as the angle grows.
        painter.drawArc(square, -spinnerAngle_ * 16, 270 * 16);
    }
}
