// What the "Check for Updates…" item shows: whether the updater can start a check
// now. The model only mirrors the updater's flag; it never sets it on its own.
#pragma once

#include <QObject>

class Updater;

class CheckForUpdatesViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    explicit CheckForUpdatesViewModel(QObject* parent = nullptr) : QObject(parent) {}

    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    // From now on mirrors the updater's flag, starting with its present value.
    void follow(Updater& updater);

signals:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void assign(bool canCheck);

    bool canCheckForUpdates_ = false;
};
