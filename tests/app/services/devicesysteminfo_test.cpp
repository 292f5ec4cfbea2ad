// The device description's text and JSON forms, the Linux readings behind it, and
// what a gathered record holds on this machine.
#include "app/services/devicesysteminfo.h"
#include "app/services/systemreadings.h"
#include "app/services/usersettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds one fixed record and checks its text and JSON forms against literal values, so a changed
// label, key or number format fails by name. The parsing helpers behind the readings are then fed
// literal strings and small temporary files, which keeps their results independent of the machine.
// The last test gathers a real record, where exact values are expected only when they are
// predictable and ranges elsewhere. That test also writes to the shared standard settings, and
// must clear its entry before it ends.
DeviceSystemInfo sample() {
    DeviceSystemInfo info;
    info.osName = "Linux";
    info.osVersion = "6.8.0";
    info.cpuType = 62;
    // A negative subtype shows that the sign survives in both forms.
    info.cpuSubtype = -1;
    info.deviceModel = "ThinkPad X1/Carbon";
    info.cpuCount = 16;
    info.activeCPUCount = 12;
    info.is64Bit = true;
    info.ramSizeGB = 16;
    info.appVersion = "412";
    info.versionHash = "UnknownVersion";
    info.preferredLanguage = "en-US";
    info.distribution = DeviceSystemInfo::DistributionSource::direct;
    return info;
}

TEST(DeviceSystemInfo, DescriptionIsTenLines) {
    EXPECT_EQ(sample().description().toStdString(),
              "OS: Linux 6.8.0\n"
              "Device Model: ThinkPad X1/Carbon\n"
              "CPU Type: 62, Subtype: -1\n"
              "CPU Count (Total): 16, Active: 12\n"
              "Architecture: 64-bit\n"
              "RAM: 16.00 GB\n"
              "Application Version: 412\n"
              "Application Version Hash: UnknownVersion\n"
              "User Preferred Language: en-US\n"
              "Distribution: direct");
    // The second record takes the other side of each two-way choice: 32-bit instead of 64-bit, and
    // appstore instead of direct.
    auto other = sample();
    other.is64Bit = false;
    // 8.5 has one decimal, yet the text pads it to two and gives 8.50.
    other.ramSizeGB = 8.5;
    other.distribution = DeviceSystemInfo::DistributionSource::appstore;
    const QStringList lines = other.description().split('\n');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[4], "Architecture: 32-bit");
    EXPECT_EQ(lines[5], "RAM: 8.50 GB");
    EXPECT_EQ(lines[9], "Distribution: appstore");
}

TEST(DeviceSystemInfo, JsonHasEveryFieldWithItsType) {
    auto info = sample();
    info.ramSizeGB = 8.5;
    const QJsonObject json = info.toJson();
    // The count catches a key added without a check here; the thirteen comparisons below cover the
    // present ones.
    EXPECT_EQ(json.keys().size(), 13);
    EXPECT_EQ(json["osName"], "Linux");
    EXPECT_EQ(json["osVersion"], "6.8.0");
    EXPECT_EQ(json["cpuType"], 62);
    EXPECT_EQ(json["cpuSubtype"], -1);
    EXPECT_EQ(json["deviceModel"], "ThinkPad X1/Carbon");
    EXPECT_EQ(json["cpuCount"], 16);
    EXPECT_EQ(json["activeCPUCount"], 12);
    EXPECT_EQ(json["is64Bit"], true);
    EXPECT_EQ(json["ramSizeGB"], 8.5);
    EXPECT_EQ(json["appVersion"], "412");
    EXPECT_EQ(json["versionHash"], "UnknownVersion");
    EXPECT_EQ(json["preferredLanguage"], "en-US");
    EXPECT_EQ(json["distribution"], "direct");
    // Looks at the serialized bytes, where a size written as a string would have a quote after the
    // colon.
    EXPECT_TRUE(QJsonDocument(json).toJson(QJsonDocument::Compact).contains("\"ramSizeGB\":8.5"));
    info.ramSizeGB = 16;
    EXPECT_TRUE(QJsonDocument(info.toJson()).toJson(QJsonDocument::Compact).contains("\"ramSizeGB\":16"));
}

TEST(DeviceSystemInfo, DistributionCasesByRawValue) {
    using Source = DeviceSystemInfo::DistributionSource;
    EXPECT_EQ(DeviceSystemInfo::distributionSource("appstore"), Source::appstore);
    EXPECT_EQ(DeviceSystemInfo::distributionSource("direct"), Source::direct);
    // Matching is case-sensitive, and an unknown name gives no value instead of falling back to a
    // default.
    EXPECT_EQ(DeviceSystemInfo::distributionSource("Direct"), std::nullopt);
    EXPECT_EQ(DeviceSystemInfo::distributionSource(""), std::nullopt);
    for (auto source : {Source::appstore, Source::direct})
        EXPECT_EQ(DeviceSystemInfo::distributionSource(DeviceSystemInfo::rawValue(source)), source);
}

TEST(SystemReadings, VersionTriples) {
    // Up to three leading numbers count, missing ones become 0, and the rest is dropped. So "5.15"
    // gives 5.15.0, "generic" gives 0.0.0, and "4.04.007" loses its leading zeros and gives 4.4.7.
    const std::pair<const char*, const char*> cases[] = {
        {"6.8.0-45-generic", "6.8.0"}, {"5.15", "5.15.0"}, {"14.0", "14.0.0"}, {"6", "6.0.0"},
        {"6.1.12+rpt-rpi-v8", "6.1.12"}, {"", "0.0.0"}, {"generic", "0.0.0"}, {"4.04.007", "4.4.7"},
    };
    for (auto [release, triple] : cases) EXPECT_EQ(systemreadings::versionTriple(release), triple) << release;
}

TEST(SystemReadings, TextValuesStopAtTheFirstZeroByte) {
    using systemreadings::textValue;
    // The explicit length, 14 characters plus the zero byte plus 4 of junk, is needed: without it
    // QByteArray would itself stop at the zero and the junk would never reach textValue.
    EXPECT_EQ(textValue(QByteArray("MacBookPro18,3\0junk", 19)), "MacBookPro18,3");
    EXPECT_EQ(textValue("Standard PC (Q35 + ICH9, 2009)\n"), "Standard PC (Q35 + ICH9, 2009)");
    EXPECT_EQ(textValue("Raspberry Pi 4 Model B Rev 1.4"), "Raspberry Pi 4 Model B Rev 1.4");
    // A byte that is not valid UTF-8 becomes the replacement character, and the text around it is
    // kept.
    EXPECT_EQ(textValue("Model \xff X"), QString::fromUtf8("Model \xef\xbf\xbd X"));
    EXPECT_EQ(textValue(""), std::nullopt);
    EXPECT_EQ(textValue(QByteArray("\0model", 6)), std::nullopt);
    EXPECT_EQ(textValue(" \n"), std::nullopt);
}

TEST(SystemReadings, TheFirstFileWithTextWins) {
    QTemporaryDir folder;
    // The file closes when the lambda returns, so its bytes are written out before a reader opens
    // the path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString blank = write("blank", "\n");
    const QString model = write("model", QByteArray("Board 3\0", 8));
    const QString missing = folder.filePath("missing");
    // Neither a file that cannot be opened nor one with only white space ends the search; both
    // pass it on to the next path.
    EXPECT_EQ(systemreadings::firstTextFile({missing, blank, model}), "Board 3");
    EXPECT_EQ(systemreadings::firstTextFile({missing, blank}), std::nullopt);
    EXPECT_EQ(systemreadings::elfMachine(model), std::nullopt);
    EXPECT_EQ(systemreadings::elfMachine(missing), std::nullopt);
}

TEST(DeviceSystemInfo, GatheredOnThisMachine) {
    const DeviceSystemInfo info = DeviceSystemInfo::gather();
    EXPECT_EQ(info.osName, "Linux");
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(info.osVersion).hasMatch());
#if defined(__x86_64__)
    // The expected number follows the architecture the test is built for; on other architectures
    // the type goes unchecked.
    EXPECT_EQ(info.cpuType, 62);
#elif defined(__aarch64__)
    EXPECT_EQ(info.cpuType, 183);
#endif
    EXPECT_EQ(info.cpuSubtype, 0);
    EXPECT_FALSE(info.deviceModel.isEmpty());
    EXPECT_GE(info.cpuCount, info.activeCPUCount);
    // Together with the line above, this also proves the total count positive.
    EXPECT_GT(info.activeCPUCount, 0);
    EXPECT_TRUE(info.is64Bit);
    EXPECT_GT(info.ramSizeGB, 0.1);
    EXPECT_FALSE(info.appVersion.isEmpty());
    EXPECT_FALSE(info.versionHash.isEmpty());
    EXPECT_EQ(info.distribution, DeviceSystemInfo::DistributionSource::direct);
    EXPECT_EQ(info.preferredLanguage, "en-US");

    // A language picked for Morvel comes first, as the platform would list it.
    UserSettings::standard().setValue(settingskeys::appleLanguages, QStringList{"de"});
    EXPECT_EQ(DeviceSystemInfo::gather().preferredLanguage, "de");
    // The standard settings outlive this test, so a leftover "de" would be picked up by later
    // readers of the language list.
    UserSettings::standard().remove(settingskeys::appleLanguages);
}

}  // namespace
