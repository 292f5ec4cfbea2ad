// qtkeychain jobs behind the preloaded copy.
#include "app/services/qtkeychainstore.h"

#include "app/services/keychainhelper.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

KeychainFailure failureOf(const QKeychain::Job& job) { return {int(job.error()), job.errorString()}; }

// Without a Secret Service or KWallet on the session bus (or without the bus) qtkeychain
// answers "no backend", "not implemented" or, from the bus itself, "other error".
bool serviceAbsent(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

template <typename Job>
Job* makeJob(const QString& service, const QString& account) {
    auto* job = new Job(service);
    job->setKey(account);
    // The job deletes itself after it has finished, so callers start it and keep no pointer to it;
    // the handlers read what they need while the signal is being delivered.
    job->setAutoDelete(true);
    // Secrets never go to a plain settings file.
    job->setInsecureFallback(false);
    return job;
}

}  // namespace

QtKeychainStore::QtKeychainStore(QObject* parent) : QObject(parent) {}

void QtKeychainStore::preload(const std::vector<Item>& items, std::function<void()> done) {
    // The count and the callback are shared by the handlers because they run after preload has
    // returned. An item listed twice counts as two reads.
    auto remaining = std::make_shared<std::size_t>(items.size());
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    // Without items no handler would ever bring the count to 0, so done runs at once, before
    // preload returns.
    if (items.empty()) {
        if (*finished) (*finished)();
        return;
    }
    for (const Item& item : items) {
        auto* job = makeJob<QKeychain::ReadPasswordJob>(item.first, item.second);
        // Passing this as the context disconnects the handler when the store is destroyed; done
        // then does not run.
        connect(job, &QKeychain::Job::finished, this, [this, item, remaining, finished](QKeychain::Job* ended) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(ended);
            if (read->error() == QKeychain::NoError) items_[item] = {read->binaryData(), std::nullopt};
            else if (read->error() == QKeychain::EntryNotFound) items_[item] = {};
            else {
                KeychainFailure failure = failureOf(*read);
                failure.serviceAbsent = serviceAbsent(read->error());
                items_[item] = {std::nullopt, failure};
            }
            // The answer is stored before the count drops, so done can already load every item.
            // With three items the count goes 2, 1, 0 and the last read to end calls it, whatever
            // their order.
            if (--*remaining == 0 && *finished) (*finished)();
        });
        job->start();
    }
}

KeychainLoad QtKeychainStore::load(const QString& service, const QString& account) {
    const auto found = items_.find({service, account});
    KeychainLoad answer = found != items_.end()
                              ? found->second
                              : KeychainLoad{std::nullopt, KeychainFailure{int(QKeychain::OtherError),
                                                                           QStringLiteral("The item was not read at start.")}};
    // A keychain that cannot be reached fails every read alike: one line says so.
    if (answer.failure) {
        // The first failed load goes out with alreadyReported false and later ones with true. Only
        // the returned copy is marked, not the entry in items_.
        answer.failure->alreadyReported = loadFailureTold_;
        loadFailureTold_ = true;
    }
    return answer;
}

std::optional<KeychainFailure> QtKeychainStore::save(const QString& service, const QString& account,
                                                     const QByteArray& bytes) {
    // The copy changes before the job starts, so a load right after this call sees the new bytes,
    // and still does if the write fails later. The returned nullopt therefore says nothing about
    // the keychain's own outcome.
    items_[{service, account}] = {bytes, std::nullopt};
    auto* job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setBinaryData(bytes);
    connect(job, &QKeychain::Job::finished, this, [](QKeychain::Job* ended) {
        if (ended->error() != QKeychain::NoError) printKeychainFailure("🔴 Keychain save error: ", failureOf(*ended));
    });
    job->start();
    return std::nullopt;
}

std::optional<KeychainFailure> QtKeychainStore::remove(const QString& service, const QString& account) {
    items_[{service, account}] = {};
    auto* job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    connect(job, &QKeychain::Job::finished, this, [](QKeychain::Job* ended) {
        const auto error = ended->error();
        // Deleting an item that was not there leaves the wanted state, so it is not printed as a
        // failure.
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
            printKeychainFailure("🔴 Keychain delete error: ", failureOf(*ended));
    });
    job->start();
    return std::nullopt;
}
