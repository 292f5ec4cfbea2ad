// The in-memory keychain and the process's installed store.
#include "app/services/memorykeychainstore.h"

std::optional<KeychainFailure> MemoryKeychainStore::save(const QString& service, const QString& account,
                                                         const QByteArray& bytes) {
    // Creates a missing item or overwrites the old bytes, so a pair never holds two values.
    items_[{service, account}] = bytes;
    return std::nullopt;
}

KeychainLoad MemoryKeychainStore::load(const QString& service, const QString& account) {
    const auto found = items_.find({service, account});
    // Both members stay empty for an absent item.
    if (found == items_.end()) return {};
    return {found->second, std::nullopt};
}

std::optional<KeychainFailure> MemoryKeychainStore::remove(const QString& service, const QString& account) {
    items_.erase({service, account});
    return std::nullopt;
}

namespace {

// Created on the first call, so the store exists however early it is asked for.
std::unique_ptr<KeychainStore>& installedStore() {
    static std::unique_ptr<KeychainStore> store = std::make_unique<MemoryKeychainStore>();
    return store;
}

}  // namespace

KeychainStore& KeychainStore::installed() { return *installedStore(); }

// Ignores null, so installed() has a store to refer to. The replaced store is destroyed, so
// install before making any KeychainHelper, which keeps a reference.
void KeychainStore::install(std::unique_ptr<KeychainStore> store) {
    if (store) installedStore() = std::move(store);
}
