// The desktop keychain (the Secret Service or KWallet through qtkeychain), never
// its plain-file fallback. Its calls are asynchronous while the program's reads are
// not: start-up preloads the items the program reads, loads answer from that copy,
// and saves and deletes update the copy at once and reach the keychain in order
// behind it; their failures are printed when the keychain reports them.
#pragma once

#include "app/services/keychainstore.h"

#include <QObject>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QtKeychainStore : public QObject, public KeychainStore {
    Q_OBJECT
public:
    using Item = std::pair<QString, QString>;  // (service, account)

    explicit QtKeychainStore(QObject* parent = nullptr);

    // Reads the items from the keychain; `done` runs once every read has ended.
    void preload(const std::vector<Item>& items, std::function<void()> done);

    std::optional<KeychainFailure> save(const QString& service, const QString& account,
                                        const QByteArray& bytes) override;
    // Answers for preloaded items only; any other is a failure. Only the first failed
    // read is reported: the others share its cause.
    KeychainLoad load(const QString& service, const QString& account) override;
    std::optional<KeychainFailure> remove(const QString& service, const QString& account) override;

private:
    std::map<Item, KeychainLoad> items_;
    bool loadFailureTold_ = false;
};
