// A keychain that refuses every save, read and delete with one failure; reads may
// instead answer from a fixed value while saves still fail.
#pragma once

#include "app/services/keychainstore.h"

class FailingKeychainStore : public KeychainStore {
public:
    explicit FailingKeychainStore(KeychainFailure failure, std::optional<QByteArray> stored = std::nullopt,
                                  bool loadsFail = true)
        : failure_(std::move(failure)), stored_(std::move(stored)), loadsFail_(loadsFail) {}

    std::optional<KeychainFailure> save(const QString&, const QString&, const QByteArray&) override {
        ++saves;
        return failure_;
    }
    KeychainLoad load(const QString&, const QString&) override {
        if (loadsFail_) return {std::nullopt, failure_};
        return {stored_, std::nullopt};
    }
    std::optional<KeychainFailure> remove(const QString&, const QString&) override { return failure_; }

    int saves = 0;

private:
    KeychainFailure failure_;
    std::optional<QByteArray> stored_;
    bool loadsFail_;
};
