/*
 * Takes the token's second part from base64url to plain base64, then to bytes and to a JSON
 * object, giving nullopt at the first step that fails.
 */
#include "app/services/jwtpayload.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QStringList>

std::optional<QJsonObject> decodeJWTPayload(const QString& token) {
    const QStringList parts = token.split(u'.', Qt::SkipEmptyParts);
    if (parts.size() < 2) return std::nullopt;
    QByteArray payload = parts[1].toLatin1();
    // Restores the base64 alphabet, then the padding: 10 characters gain two "=" to reach 12.
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0) payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}
