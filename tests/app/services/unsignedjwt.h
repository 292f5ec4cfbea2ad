// Id tokens for tests: a header, the claims and a dummy signature, base64url without padding.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

inline QString base64UrlPart(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

inline QString unsignedJwt(const QJsonObject& claims) {
    return base64UrlPart(R"({"alg":"RS256","typ":"JWT"})") + "." +
           base64UrlPart(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".c2lnbmF0dXJl";
}
