/*
 * Builds the whole dialog in the constructor, from the heading down to two buttons. The button box
 * turns their roles into its rejected and accepted signals, which end the dialog. Opening the page
 * is left to the caller's function, so the dialog itself knows nothing of browsers.
 */
#include "app/services/updateofferdialog.h"

#include "bridge/localizedtext.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

UpdateOfferDialog::UpdateOfferDialog(const UpdateOffer& offer, const QString& currentVersion, OpenUrl openUrl,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("updateOffer"));
    setWindowTitle(localizedText("Software Update"));
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(localizedText("A new version of Morvel is available!"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    // Both versions go into one arg call, which replaces the places in a single pass: a "%2"
    // inside the first text would stay as it is.
    auto* versions = new QLabel(
        localizedText("Morvel %1 is now available (you have %2). Would you like to open its download page?")
            .arg(offer.version, currentVersion),
        this);
    versions->setObjectName(QStringLiteral("versions"));
    versions->setWordWrap(true);
    layout->addWidget(versions);

    layout->addWidget(new QLabel(localizedText("Release Notes:"), this));
    // The feed's text is shown as it stands: no markup of a server's is interpreted.
    auto* notes = new QTextBrowser(this);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    // Keeps the browser widget from following a link by itself.
    notes->setOpenLinks(false);
    notes->setPlainText(offer.notes);
    layout->addWidget(notes);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* later = buttons->addButton(localizedText("Remind Me Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("remindLater"));
    QPushButton* open = buttons->addButton(localizedText("Open Download Page"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openDownloadPage"));
    // Makes Enter choose the download page; Escape still rejects, as in any QDialog.
    open->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The page and the function are copied into the handler, because the constructor's offer may
    // be gone by the time of the click. The dialog is accepted whatever openUrl returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, page = offer.downloadPage, openUrl] {
        openUrl(page);
        accept();
    });
    resize(480, 360);
}
