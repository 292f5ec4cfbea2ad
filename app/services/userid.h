// The installation's anonymous identifier: made on the first run ("ANON_" and 32
// upper-case hexadecimal digits), kept in the keychain under "com.morvel.userId" /
// "user" and read back on every later run. Fixed for the life of the object.
#pragma once

#include "app/services/keychainstore.h"

#include <QString>

class UserId {
public:
    UserId() : UserId(KeychainStore::installed()) {}
    explicit UserId(KeychainStore& keychain);

    QString userId() const { return userId_; }
    // True when the identifier was made and stored in this run.
    bool newUser() const { return newUser_; }

    static QString makeIdentifier();

private:
    QString userId_;
    bool newUser_ = false;
};
