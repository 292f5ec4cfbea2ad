// What the user sees of the update checks: a newer version is offered in its own
// dialog (an automatic check offers each version once a run, so the hourly check
// does not repeat itself); a check the user asked for also says when Morvel is up
// to date or when the feed could not be read. Automatic checks are otherwise silent.
#pragma once

#include "app/services/updateofferdialog.h"
#include "app/services/updater.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class UpdatePresenter : public QObject {
    Q_OBJECT
public:
    UpdatePresenter(Updater& updater, QString currentVersion, UpdateOfferDialog::OpenUrl openUrl, QWidget& owner);

    // The window showing the last outcome, while it is open (for tests).
    QWidget* shown() const { return shown_; }

private:
    void show(const UpdateCheckResult& result);
    void present(QDialog* dialog);

    QString currentVersion_;
    UpdateOfferDialog::OpenUrl openUrl_;
    QWidget& owner_;
    QString lastOffered_;
    QPointer<QDialog> shown_;
};
