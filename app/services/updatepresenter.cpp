/*
 * Turns the end of a check into at most one window. An offer gets its own dialog and the other
 * outcomes a message box, and both pass through present, which replaces a window still open.
 */
#include "app/services/updatepresenter.h"

#include "bridge/localizedtext.h"

// As a child of the owner, the presenter is deleted with it, and its connection to the updater
// ends then too.
UpdatePresenter::UpdatePresenter(Updater& updater, QString currentVersion, UpdateOfferDialog::OpenUrl openUrl,
                                 QWidget& owner)
    : QObject(&owner), currentVersion_(std::move(currentVersion)), openUrl_(std::move(openUrl)), owner_(owner) {
    connect(&updater, &Updater::checkEnded, this, &UpdatePresenter::show);
}

void UpdatePresenter::show(const UpdateCheckResult& result) {
    using Outcome = UpdateCheckResult::Outcome;
    if (result.outcome == Outcome::newerVersion && result.offer) {
        // After an automatic check has offered 0.2, later automatic checks that find 0.2 stop
        // here; 0.3, or a check by the user, still opens the dialog.
        if (!result.userInitiated && result.offer->version == lastOffered_) return;
        lastOffered_ = result.offer->version;
        present(new UpdateOfferDialog(*result.offer, currentVersion_, openUrl_, &owner_));
        return;
    }
    if (!result.userInitiated) return;
    auto* box = new QMessageBox(&owner_);
    if (result.outcome == Outcome::upToDate) {
        box->setObjectName(QStringLiteral("upToDate"));
        box->setIcon(QMessageBox::Information);
        box->setText(localizedText("You're up to date!"));
        box->setInformativeText(
            localizedText("Morvel %1 is currently the newest version available.").arg(currentVersion_));
    } else {
        // A newerVersion result without an offer ends here too.
        box->setObjectName(QStringLiteral("updateError"));
        box->setIcon(QMessageBox::Warning);
        box->setText(localizedText("Update Error!"));
        box->setInformativeText(localizedText("Morvel could not check for updates. Please try again later."));
    }
    box->setWindowTitle(localizedText("Software Update"));
    box->setStandardButtons(QMessageBox::Ok);
    present(box);
}

void UpdatePresenter::present(QDialog* dialog) {
    // The dialog deletes itself on closing, and the QPointer then becomes null, so this never
    // reaches a deleted window.
    if (shown_) shown_->close();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    shown_ = dialog;
    dialog->open();
}
