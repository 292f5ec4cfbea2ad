#include "app/services/usersettings.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file() const { return folder.filePath("settings.ini"); }
    std::unique_ptr<UserSettings> open() const {
        return std::make_unique<UserSettings>(std::make_unique<QSettings>(file(), QSettings::IniFormat));
    }
};

}  // namespace

TEST_F(UserSettingsTest, AbsentKeysReadAsTheirDefaults) {
    const auto settings = open();
    const ViewSettings& v = settings->view();
    EXPECT_EQ(v.panZoomOrb, 0);
    EXPECT_EQ(v.rotationMode, 1);
    EXPECT_EQ(v.interfaceOrientation, 0);
    EXPECT_EQ(v.materialShine, 50);
    EXPECT_FALSE(v.drawEdges);
    EXPECT_EQ(v.diffuseFactor, 0.5);
    EXPECT_EQ(v.ambientFactor, 0.5);
    EXPECT_EQ(v.specularFactor, 1);
    EXPECT_EQ(v.lightFactor, 1);
    EXPECT_EQ(v.fovy, 45);
    EXPECT_EQ(v.rotation(), GeneralSettings::RotationMode::keepHorizonLevel);
}

TEST_F(UserSettingsTest, ValuesOfTheWrongTypeReadAsTheDefault) {
    struct Case {
        const char* key;
        QVariant stored;
        double expected;  // as read through the view record
    };
    const Case cases[] = {
        {"rotationMode", 0, 0},
        {"rotationMode", "0", 0},
        {"rotationMode", "level", 1},
        {"rotationMode", true, 1},
        {"rotationMode", 0.5, 1},
        {"materialShine", 20, 20},
        {"materialShine", "12.5", 12.5},
        {"materialShine", "shiny", 50},
        {"materialShine", "nan", 50},
        {"materialShine", false, 50},
        {"drawEdges", true, 1},
        {"drawEdges", "true", 1},
        {"drawEdges", 7, 0},
        {"fovy", 90, 90},
        {"fovy", 0, 1},
        {"fovy", -30, 1},
        {"fovy", 500, 179},
        {"fovy", "wide", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        const auto settings = open();
        settings->setValue(c.key, c.stored);
        const ViewSettings& v = settings->view();
        const double read = c.key == std::string("rotationMode")    ? v.rotationMode
                            : c.key == std::string("materialShine") ? v.materialShine
                            : c.key == std::string("drawEdges")     ? double(v.drawEdges)
                                                                    : v.fovy;
        EXPECT_EQ(read, c.expected);
        // A fresh facade over the stored file reads the same.
        EXPECT_EQ(open()->view().fovy, v.fovy);
        EXPECT_EQ(open()->view().materialShine, v.materialShine);
        EXPECT_EQ(open()->view().rotationMode, v.rotationMode);
        EXPECT_EQ(open()->view().drawEdges, v.drawEdges);
        settings->clear();
    }
}

TEST_F(UserSettingsTest, WritesSignalTheKeyAndRefreshTheCache) {
    const auto settings = open();
    std::vector<QString> changed;
    QObject::connect(settings.get(), &UserSettings::changed, [&](const QString& key) { changed.push_back(key); });
    EXPECT_EQ(settings->integer("panZoomOrb", 0), 0);  // now cached
    settings->setValue("panZoomOrb", 1);
    EXPECT_EQ(settings->integer("panZoomOrb", 0), 1);
    EXPECT_EQ(settings->view().panZoomMode(), GeneralSettings::PanZoomMode::panWithShift);
    settings->remove("panZoomOrb");
    EXPECT_EQ(settings->view().panZoomOrb, 0);
    EXPECT_FALSE(settings->contains("panZoomOrb"));
    EXPECT_EQ(changed, (std::vector<QString>{"panZoomOrb", "panZoomOrb"}));
}

TEST_F(UserSettingsTest, UnknownEnumerationValuesReadAsTheDefault) {
    struct Case {
        const char* key;
        QVariant stored;
        int expected;
    };
    // rotationMode's default is its second case, so "the first case" would be wrong there.
    const Case cases[] = {
        {"interfaceOrientation", 7, 0}, {"interfaceOrientation", 1, 1}, {"interfaceOrientation", -1, 0},
        {"rotationMode", 3, 1},         {"rotationMode", -1, 1},         {"rotationMode", 0, 0},
        {"panZoomOrb", 7, 0},           {"panZoomOrb", 1, 1},            {"panZoomOrb", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        const auto settings = open();
        settings->setValue(c.key, c.stored);
        const ViewSettings& v = settings->view();
        const int read = c.key == std::string("interfaceOrientation") ? v.interfaceOrientation
                         : c.key == std::string("rotationMode")       ? v.rotationMode
                                                                      : v.panZoomOrb;
        EXPECT_EQ(read, c.expected);
        settings->clear();
    }
    const auto settings = open();
    settings->setValue("interfaceOrientation", 7);
    settings->setValue("rotationMode", 3);
    EXPECT_EQ(settings->view().orientation(), GeneralSettings::InterfaceOrientation::left);
    EXPECT_EQ(settings->view().rotation(), GeneralSettings::RotationMode::keepHorizonLevel);
}

TEST_F(UserSettingsTest, MeasurementSystemFollowsTheLocaleUntilAValidOneIsStored) {
    using M = GeneralSettings::MeasurementSystem;
    struct Case {
        QLocale locale;
        QVariant stored;  // invalid: nothing stored
        M expected;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates), uk(QLocale::English, QLocale::UnitedKingdom),
        germany(QLocale::German, QLocale::Germany), japan(QLocale::Japanese, QLocale::Japan);
    const Case cases[] = {
        {us, {}, M::imperial},      {uk, {}, M::imperial},     {germany, {}, M::metric},  {japan, {}, M::metric},
        {us, 0, M::metric},         {germany, 1, M::imperial}, {germany, "1", M::imperial},
        {germany, 7, M::metric},    {us, 7, M::imperial},      {us, "metric", M::imperial}, {us, true, M::imperial},
    };
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.stored.toString().toStdString());
        QLocale::setDefault(c.locale);
        const auto settings = open();
        if (c.stored.isValid()) settings->setValue("measurementSystem", c.stored);
        EXPECT_EQ(settings->measurementSystem(), c.expected);
        settings->clear();
    }
    QLocale::setDefault(before);
}

TEST_F(UserSettingsTest, TextListsSurviveTheFileAndOtherKindsReadAsNone) {
    {
        const auto settings = open();
        settings->setValue("AppleLanguages", QStringList{"ja"});
        settings->setValue("two", QStringList{"de", "fr"});
        settings->setValue("number", 3);
        settings->sync();
    }
    const auto reopened = open();
    EXPECT_EQ(reopened->texts("AppleLanguages"), QStringList{"ja"});
    EXPECT_EQ(reopened->texts("two"), (QStringList{"de", "fr"}));
    EXPECT_TRUE(reopened->texts("number").isEmpty());
    EXPECT_TRUE(reopened->texts("absent").isEmpty());
}
