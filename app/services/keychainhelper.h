// Save, load and delete small byte values by (service, account). Never fails towards
// its caller: a store's failure is one line on standard error and the operation then
// stored, read or deleted nothing. Values are never printed. Main thread only.
#pragma once

#include "app/services/keychainstore.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One error line on standard error: the prefix, the status in decimal, a space, the
// store's message (or "Unknown error"); nothing for a failure already told. An absent
// keychain service is one plain line of the interface's diagnostics instead.
void printKeychainFailure(const char* prefix, const KeychainFailure& failure);

class KeychainHelper {
public:
    KeychainHelper() : KeychainHelper(KeychainStore::installed()) {}
    explicit KeychainHelper(KeychainStore& store) : store_(store) {}

    void save(const QByteArray& bytes, const QString& service, const QString& account);
    // The stored bytes (possibly empty), or none when absent or unreadable.
    std::optional<QByteArray> load(const QString& service, const QString& account);
    void remove(const QString& service, const QString& account);

private:
    KeychainStore& store_;
};
