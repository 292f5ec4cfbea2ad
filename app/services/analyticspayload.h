// The body of one analytics event: its name, the anonymous user and the device.
#pragma once

#include "app/services/devicesysteminfo.h"

#include <QByteArray>
#include <QString>

struct AnalyticsPayload {
    QString event;
    QString user;
    DeviceSystemInfo properties;

    // Compact JSON; "/" is written as it is.
    QByteArray encoded() const;
};
