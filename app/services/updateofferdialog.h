// The offer of a newer version: which version it is and which one is running, its
// release notes, and a button that opens its download page in the browser.
// Nothing is downloaded or installed from here.
#pragma once

#include "app/services/updatefeed.h"

#include <QDialog>

#include <functional>

class UpdateOfferDialog : public QDialog {
    Q_OBJECT
public:
    using OpenUrl = std::function<bool(const QUrl&)>;

    UpdateOfferDialog(const UpdateOffer& offer, const QString& currentVersion, OpenUrl openUrl,
                      QWidget* parent = nullptr);
};
