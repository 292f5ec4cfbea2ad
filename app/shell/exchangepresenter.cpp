/*
 * Turns the controller's presentation flags into dialogs and reports their end back to it. Each
 * change signal leads to a method that reads the current request again, so a signal sent when a
 * request is cleared opens nothing. The export dialog, the open panel and the mesh dialog each
 * have their own guard against a second one.
 */
#include "app/shell/exchangepresenter.h"

#include "app/projects/exportmodal.h"
#include "app/projects/flaggedsheet.h"
#include "app/projects/exportsaveflow.h"
#include "app/projects/inputmeshmodal.h"
#include "bridge/control/zephancontrol.h"

#include <QWidget>

// The window is the parent, so the presenter goes when the window does.
ExchangePresenter::ExchangePresenter(ZephanControl& control, UserSettings& settings, QWidget& window)
    : QObject(&window), control_(control), settings_(settings), window_(window),
      saveFlow_(new ExportProjectView(control, window)) {
    connect(&control_, &ZephanControl::isPresentingExportingChanged, this, &ExchangePresenter::presentExporting);
    connect(&control_, &ZephanControl::isPresentingImportingChanged, this, &ExchangePresenter::presentImporting);
    connect(&control_, &ZephanControl::importMeshURLChanged, this, &ExchangePresenter::presentMeshImport);
}

void ExchangePresenter::setSavePanel(SavePanel panel) { saveFlow_->setSavePanel(std::move(panel)); }

void ExchangePresenter::presentExporting() {
    presentWhileFlagged<ExportModal>(
        exportModal_, control_.isPresentingExporting(), this,
        [this] { return new ExportModal(control_, settings_, &window_); },
        [this] {
            // The request may already be withdrawn by the controller; then there is nothing to set
            // back.
            if (control_.isPresentingExporting()) control_.setIsPresentingExporting(false);
        });
}

void ExchangePresenter::presentImporting() {
    if (!control_.isPresentingImporting() || openPanelShown_ || !openPanel_) return;
    openPanelShown_ = true;
    // The panel may answer after the presenter is gone, so the callback holds a guarded pointer
    // instead of this.
    QPointer<ExchangePresenter> self(this);
    openPanel_(&window_, control_.allowedImportContentTypes(), [self](std::optional<QString> const& path) {
        if (!self) return;
        self->openPanelShown_ = false;
        self->control_.setIsPresentingImporting(false);
        // A cancelled panel gives no path: the request is cleared all the same, but nothing is
        // imported.
        if (path) self->control_.importFile(*path);
    });
}

void ExchangePresenter::presentMeshImport() {
    auto const& item = control_.importMeshURL();
    if (!item || meshModal_) return;
    meshModal_ = new InputMeshModal(control_, item->url, &window_);
    meshModal_->setAttribute(Qt::WA_DeleteOnClose);
    meshModal_->setWindowModality(Qt::WindowModal);
    connect(meshModal_, &QDialog::finished, this, [this] {
        // Emptied by hand, because the dialog still exists while it reports its end, and
        // presentMeshImport would turn away a new request as long as this is set.
        meshModal_ = nullptr;
        // Copied before the request is cleared, since the completion is part of it. It runs last,
        // so a request it makes is not wiped by the reset.
        auto done = control_.importMeshURL();
        control_.setImportMeshURL(std::nullopt);
        if (done && done->finished) done->finished();
    });
    meshModal_->open();
}
