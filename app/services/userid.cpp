// Reading, or making and storing, the anonymous identifier.
#include "app/services/userid.h"

#include "app/services/keychainhelper.h"

#include <QStringDecoder>
#include <QUuid>

namespace {

const QString service = QStringLiteral("com.morvel.userId");
const QString account = QStringLiteral("user");

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

UserId::UserId(KeychainStore& keychain) {
    KeychainHelper helper(keychain);
    if (auto stored = helper.load(service, account)) {
        if (auto text = strictUtf8(*stored)) {
            userId_ = *text;
            return;
        }
        // Unreadable bytes stay where they are; this run gets an identifier of its own.
        userId_ = makeIdentifier();
        return;
    }
    userId_ = makeIdentifier();
    newUser_ = true;
    helper.save(userId_.toUtf8(), service, account);
}

QString UserId::makeIdentifier() {
    return QStringLiteral("ANON_") + QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-').toUpper();
}
