// Gathering the device description on Linux, and its JSON and text forms.
#include "app/services/devicesysteminfo.h"

#include "app/services/systemreadings.h"
#include "app/services/usersettings.h"

#include <QLocale>

#include <unistd.h>

#ifndef MORVEL_BUILD_NUMBER
// An empty default lets the file compile without the build setting; gather then reports
// "UnknownVersion".
#define MORVEL_BUILD_NUMBER ""
#endif
#ifndef MORVEL_VERSION_HASH
#define MORVEL_VERSION_HASH ""
#endif
#ifndef MORVEL_DISTRIBUTION
// Must be spelled exactly as distributionSource expects, or buildDistribution falls back to
// direct.
#define MORVEL_DISTRIBUTION "direct"
#endif

namespace {

QString orUnknownVersion(const char* value) {
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? QStringLiteral("UnknownVersion") : text;
}

// sysconf answers -1 both for an error and for a value it cannot determine; either becomes 0,
// which readers must take as unknown.
int64_t systemCount(int name) {
    const long value = sysconf(name);
    return value > 0 ? int64_t(value) : 0;
}

// Both factors become doubles before multiplying, so the byte count cannot overflow a long.
// 4194304 pages of 4096 bytes are 17179869184 bytes, which gives 16.0.
double memoryGiB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return double(pages) * double(pageSize) / 1073741824.0;
}

// The language the user picked for Morvel first, else the system's first.
QString firstPreferredLanguage() {
    // An empty first entry counts as no choice, even if later entries are filled, and the system's
    // list is asked instead.
    const QStringList picked = UserSettings::standard().texts(QString::fromLatin1(settingskeys::appleLanguages));
    if (!picked.isEmpty() && !picked.first().isEmpty()) return picked.first();
    const QStringList system = QLocale::system().uiLanguages();
    return system.isEmpty() || system.first().isEmpty() ? QStringLiteral("Unknown") : system.first();
}

}  // namespace

DeviceSystemInfo::DistributionSource DeviceSystemInfo::buildDistribution() {
    return distributionSource(QStringLiteral(MORVEL_DISTRIBUTION)).value_or(DistributionSource::direct);
}

QString DeviceSystemInfo::rawValue(DistributionSource source) {
    return source == DistributionSource::appstore ? QStringLiteral("appstore") : QStringLiteral("direct");
}

// The match is exact and case-sensitive: "AppStore" gives nothing, leaving the fallback to the
// caller.
std::optional<DeviceSystemInfo::DistributionSource> DeviceSystemInfo::distributionSource(const QString& rawValue) {
    if (rawValue == QLatin1String("appstore")) return DistributionSource::appstore;
    if (rawValue == QLatin1String("direct")) return DistributionSource::direct;
    return std::nullopt;
}

// Nothing is cached, so each call reads the system again and a changed language or processor count
// shows in the next description. No reading can make it fail: each has a fallback.
DeviceSystemInfo DeviceSystemInfo::gather() {
    using namespace systemreadings;
    DeviceSystemInfo info;
    const QString kernel = kernelName();
    info.osName = kernel.isEmpty() ? QStringLiteral("Linux") : kernel;
    info.osVersion = versionTriple(kernelRelease());
    // /proc/self/exe is the running program's own file, so no install path has to be known.
    info.cpuType = elfMachine(QStringLiteral("/proc/self/exe")).value_or(0);
    info.cpuSubtype = 0;  // nothing on Linux names a processor subtype
    // PCs usually publish their model through DMI, many ARM boards through the device tree, hence
    // the two paths.
    info.deviceModel = firstTextFile({QStringLiteral("/sys/devices/virtual/dmi/id/product_name"),
                                      QStringLiteral("/sys/firmware/devicetree/base/model")})
                           .value_or(QStringLiteral("UnknownMac"));
    info.cpuCount = systemCount(_SC_NPROCESSORS_CONF);
    // Online processors can be fewer than configured ones: with two of eight switched off this is
    // 6 while cpuCount stays 8.
    info.activeCPUCount = systemCount(_SC_NPROCESSORS_ONLN);
    info.is64Bit = true;
    info.ramSizeGB = memoryGiB();
    // appVersion carries the build number, not the version that QCoreApplication holds.
    info.appVersion = orUnknownVersion(MORVEL_BUILD_NUMBER);
    info.versionHash = orUnknownVersion(MORVEL_VERSION_HASH);
    info.preferredLanguage = firstPreferredLanguage();
    info.distribution = buildDistribution();
    return info;
}

// The keys are what receivers see, so renaming a field must not change them. The counts are cast
// because int64_t can be long while QJsonValue takes qint64, a long long, and the conversion would
// be ambiguous.
QJsonObject DeviceSystemInfo::toJson() const {
    return QJsonObject{
        {QStringLiteral("osName"), osName},
        {QStringLiteral("osVersion"), osVersion},
        {QStringLiteral("cpuType"), cpuType},
        {QStringLiteral("cpuSubtype"), cpuSubtype},
        {QStringLiteral("deviceModel"), deviceModel},
        {QStringLiteral("cpuCount"), qint64(cpuCount)},
        {QStringLiteral("activeCPUCount"), qint64(activeCPUCount)},
        {QStringLiteral("is64Bit"), is64Bit},
        {QStringLiteral("ramSizeGB"), ramSizeGB},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("versionHash"), versionHash},
        {QStringLiteral("preferredLanguage"), preferredLanguage},
        {QStringLiteral("distribution"), rawValue(distribution)},
    };
}

QString DeviceSystemInfo::description() const {
    // osName and osVersion are filled in by a single arg call, so a "%2" inside the name would not
    // be replaced. The memory always gets two decimals: 15.5 is written "15.50 GB".
    const QStringList lines = {
        QStringLiteral("OS: %1 %2").arg(osName, osVersion),
        QStringLiteral("Device Model: ") + deviceModel,
        QStringLiteral("CPU Type: %1, Subtype: %2").arg(cpuType).arg(cpuSubtype),
        QStringLiteral("CPU Count (Total): %1, Active: %2").arg(cpuCount).arg(activeCPUCount),
        QStringLiteral("Architecture: ") + (is64Bit ? QStringLiteral("64-bit") : QStringLiteral("32-bit")),
        QStringLiteral("RAM: ") + QString::asprintf("%.2f", ramSizeGB) + QStringLiteral(" GB"),
        QStringLiteral("Application Version: ") + appVersion,
        QStringLiteral("Application Version Hash: ") + versionHash,
        QStringLiteral("User Preferred Language: ") + preferredLanguage,
        QStringLiteral("Distribution: ") + rawValue(distribution),
    };
    // join puts line feeds only between the lines, so a caller appending more text must add its
    // own.
    return lines.join(u'\n');
}
