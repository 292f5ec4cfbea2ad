// The claims of a JSON Web Token, read without checking its signature (the token
// endpoint's answer was trusted when it arrived).
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The payload (second part) as a JSON object; none when the token has fewer than two
// parts, the part is no base64url text, or it holds no JSON object.
std::optional<QJsonObject> decodeJWTPayload(const QString& token);
