// The sign-in model and the anonymous user identifier as the controller holds
// them; the sign-in and keychain services fill them in.
#pragma once

#include <QString>
#include <QUuid>

class AuthViewModel {
public:
    AuthViewModel() = default;
    bool isSignedIn = false;
};

class UserId {
public:
    UserId() : value(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    QString value;
};
