/*
 * Encodes one usage event as a compact JSON object, with the device description under "properties"
 * beside event and user.
 */
#include "app/services/analyticspayload.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray AnalyticsPayload::encoded() const {
    const QJsonObject body{{QStringLiteral("event"), event},
                           {QStringLiteral("user"), user},
                           {QStringLiteral("properties"), properties.toJson()}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}
