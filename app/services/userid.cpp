// Reading, or making and storing, the anonymous identifier.
#include "app/services/userid.h"

#include "app/services/keychainhelper.h"
#include "app/services/usersettings.h"

#include <QRegularExpression>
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

// Only this program writes the identifier into the settings, always in the form it makes:
// any other text there (one of a megabyte, say) is no identifier of ours and is replaced.
bool hasIdentifierForm(const QString& text) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("ANON_[0-9A-F]{32}")));
    return form.match(text).hasMatch();
}

}  // namespace

UserId::UserId() : UserId(KeychainStore::installed(), UserSettings::standard()) {}

UserId::UserId(KeychainStore& keychain, UserSettings& settings) {
    KeychainLoad stored = keychain.load(service, account);
    if (stored.failure) {
        printKeychainFailure("🔴 Keychain load error: ", *stored.failure);
        useSettings(settings);
        return;
    }
    if (stored.bytes) {
        if (auto text = strictUtf8(*stored.bytes)) {
            userId_ = *text;
            return;
        }
        // Unreadable bytes stay where they are; this run gets an identifier of its own.
        userId_ = makeIdentifier();
        return;
    }
    // Kept in the settings by a run that had no keychain: still the same user.
    const QString kept = settings.text(QString::fromLatin1(settingskeys::anonymousUserId));
    if (hasIdentifierForm(kept)) {
        userId_ = kept;
        return;
    }
    userId_ = makeIdentifier();
    newUser_ = true;
    KeychainHelper(keychain).save(userId_.toUtf8(), service, account);
}

void UserId::useSettings(UserSettings& settings) {
    const QString key = QString::fromLatin1(settingskeys::anonymousUserId);
    userId_ = settings.text(key);
    if (hasIdentifierForm(userId_)) return;
    userId_ = makeIdentifier();
    newUser_ = true;
    settings.setValue(key, userId_);
    settings.sync();
}

QString UserId::makeIdentifier() {
    return QStringLiteral("ANON_") + QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-').toUpper();
}
