// A keychain that lives only as long as the process: the store of tests and of
// runs that never installed the desktop keychain.
#pragma once

#include "app/services/keychainstore.h"

#include <map>
#include <utility>

class MemoryKeychainStore : public KeychainStore {
public:
    std::optional<KeychainFailure> save(const QString& service, const QString& account,
                                        const QByteArray& bytes) override;
    KeychainLoad load(const QString& service, const QString& account) override;
    std::optional<KeychainFailure> remove(const QString& service, const QString& account) override;

    std::size_t itemCount() const { return items_.size(); }

private:
    std::map<std::pair<QString, QString>, QByteArray> items_;
};
