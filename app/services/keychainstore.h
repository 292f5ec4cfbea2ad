// Where small secret values live, addressed by (service, account). The program
// installs the desktop keychain at start; until then, and in tests, an in-memory
// store stands in, so nothing reaches the user's real keychain by accident.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// What a store reports when it could not do what was asked.
struct KeychainFailure {
    int status = 0;
    QString message;  // empty when the store has no text for the status
    // The store told this failure before (a keychain that cannot be reached fails
    // every read alike): it is not printed again.
    bool alreadyReported = false;
    // No keychain service answered: a desktop without one, where nothing was ever
    // stored either. Not an error to the user; a line under the diagnostics switch.
    bool serviceAbsent = false;
};

// A load's answer: the bytes, nothing (no such item), or a failure.
struct KeychainLoad {
    std::optional<QByteArray> bytes;
    std::optional<KeychainFailure> failure;
};

class KeychainStore {
public:
    virtual ~KeychainStore() = default;

    // Replaces the bytes of (service, account), creating the item when absent.
    virtual std::optional<KeychainFailure> save(const QString& service, const QString& account,
                                                const QByteArray& bytes) = 0;
    virtual KeychainLoad load(const QString& service, const QString& account) = 0;
    // Removing an absent item is no failure.
    virtual std::optional<KeychainFailure> remove(const QString& service, const QString& account) = 0;

    // The process's store: in memory unless start-up installed another.
    static KeychainStore& installed();
    static void install(std::unique_ptr<KeychainStore> store);
};
