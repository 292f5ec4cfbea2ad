// The installation's anonymous identifier: made on the first run ("ANON_" and 32
// upper-case hexadecimal digits), kept in the keychain under "com.morvel.userId" /
// "user" and read back on every later run. Fixed for the life of the object.
// Without a usable keychain the identifier, which is no secret, is kept in the
// settings file instead, so that one installation stays one user; a text there that is
// not in the identifier's form is replaced by a new one.
#pragma once

#include "app/services/keychainstore.h"

#include <QString>

class UserSettings;

namespace settingskeys {
inline constexpr char anonymousUserId[] = "anonymousUserId";
}

class UserId {
public:
    UserId();
    UserId(KeychainStore& keychain, UserSettings& settings);

    QString userId() const { return userId_; }
    // True when the identifier was made and stored in this run.
    bool newUser() const { return newUser_; }

    static QString makeIdentifier();

private:
    void useSettings(UserSettings& settings);

    QString userId_;
    bool newUser_ = false;
};
