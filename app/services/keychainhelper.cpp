// The keychain's error lines: prefix, status, the store's message.
#include "app/services/keychainhelper.h"

#include "engine/base/log.h"

// Tests alreadyReported first, so an absent service that was told before stays silent too.
void printKeychainFailure(const char* prefix, const KeychainFailure& failure) {
    if (failure.alreadyReported) return;
    if (failure.serviceAbsent) {
        zp::logLine(zp::LogLayer::app, QStringLiteral("No keychain service answered (%1 %2): nothing is read from or kept in it.")
                                           .arg(failure.status)
                                           .arg(failure.message.isEmpty() ? QStringLiteral("Unknown error") : failure.message)
                                           .toStdString());
        return;
    }
    const QString message = failure.message.isEmpty() ? QStringLiteral("Unknown error") : failure.message;
    // A load that fails with status 7 and no message prints "🔴 Keychain load error: 7 Unknown
    // error". The message is filled in last, so a "%1" inside it is not taken for a placeholder.
    zp::warningLine(QStringLiteral("%1%2 %3").arg(QString::fromUtf8(prefix)).arg(failure.status).arg(message).toStdString());
}

void KeychainHelper::save(const QByteArray& bytes, const QString& service, const QString& account) {
    if (auto failure = store_.save(service, account, bytes)) printKeychainFailure("🔴 Keychain save error: ", *failure);
}

// An absent item and a failed read both give nullopt, and only the failure prints a line. An item
// stored with no bytes comes back as an empty array, so callers must test the optional and not the
// size.
std::optional<QByteArray> KeychainHelper::load(const QString& service, const QString& account) {
    KeychainLoad answer = store_.load(service, account);
    if (answer.failure) {
        printKeychainFailure("🔴 Keychain load error: ", *answer.failure);
        return std::nullopt;
    }
    return std::move(answer.bytes);
}

void KeychainHelper::remove(const QString& service, const QString& account) {
    if (auto failure = store_.remove(service, account)) printKeychainFailure("🔴 Keychain delete error: ", *failure);
}
