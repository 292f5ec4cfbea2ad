// The description of the computer and the build that travels with every analytics
// event and feedback report: gathered anew each time, as a JSON object or as
// readable text. Every value that cannot be read falls back to a fixed text or 0.
#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

struct DeviceSystemInfo {
    // How this build reaches its users; the raw value is the case's name.
    enum class DistributionSource { appstore, direct };
    static QString rawValue(DistributionSource source);
    static std::optional<DistributionSource> distributionSource(const QString& rawValue);
    // The source this build was made for (the build setting MORVEL_DISTRIBUTION).
    static DistributionSource buildDistribution();

    QString osName;
    QString osVersion;  // major.minor.patch, the patch written even when 0
    int32_t cpuType = 0;
    int32_t cpuSubtype = 0;
    QString deviceModel;
    int64_t cpuCount = 0;
    int64_t activeCPUCount = 0;
    bool is64Bit = true;
    double ramSizeGB = 0;
    QString appVersion;
    QString versionHash;
    QString preferredLanguage;
    DistributionSource distribution = DistributionSource::direct;

    static DeviceSystemInfo gather();
    // The 13 fields under their own names, each with its JSON type.
    QJsonObject toJson() const;
    // Ten lines ("OS: ...", "Device Model: ", ...), no line feed after the last.
    QString description() const;
};
