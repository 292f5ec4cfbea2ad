// The colour catalogue: every named colour with a light and a dark value.
#include "app/shell/assets.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(Assets, EveryColourHasBothVariantsAndNoOtherEntryExists) {
    QFile file(QStringLiteral(":/morvel/colors.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Equal counts close the check from one side and the loop from the other: with every name
    // found in the file and no surplus in the total, the file can hold no entry that the
    // enumeration lacks.
    EXPECT_EQ(std::size_t(root.size()), Assets::kColorCount);
    for (std::size_t i = 0; i < Assets::kColorCount; ++i) {
        const auto color = AssetColor(i);
        const std::string name(Assets::name(color));
        const QJsonObject entry = root.value(QString::fromStdString(name)).toObject();
        EXPECT_TRUE(entry.value("light").isString() && entry.value("dark").isString()) << name;
        EXPECT_EQ(Assets::colorNamed(name), color) << name;
        // Magenta is what an unknown name yields, so here it would mean a value was not read. No
        // catalogue colour may therefore be this exact magenta.
        EXPECT_NE(Assets::color(color, ColorScheme::Light), QColor(255, 0, 255)) << name;
        EXPECT_NE(Assets::color(color, ColorScheme::Dark), QColor(255, 0, 255)) << name;
    }
    EXPECT_EQ(Assets::name(AssetColor::mvlSketchConstrutionLine), "mvlSketchConstrutionLine");
    EXPECT_EQ(Assets::name(AssetColor::mvlToolbarHooveringButtonBackground), "mvlToolbarHooveringButtonBackground");
}

TEST(Assets, CatalogueValuesAreReadWithTheirAlpha) {
    QFile file(QStringLiteral(":/morvel/colors.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject grid = QJsonDocument::fromJson(file.readAll()).object().value("mvlGrid").toObject();
    const QString dark = grid.value("dark").toString();
    const QColor read = Assets::color(AssetColor::mvlGrid, ColorScheme::Dark);
    // The alpha pair comes last in the text: in "#11223380" the digits at 7 and 8 are 80, so alpha
    // is 128. Qt's own nine-character form puts alpha first, so handing the text straight to
    // QColor would mix up the channels.
    EXPECT_EQ(read.alpha(), dark.mid(7, 2).toInt(nullptr, 16));
    EXPECT_EQ(read.red(), dark.mid(1, 2).toInt(nullptr, 16));
}

TEST(Assets, UnknownNamesShowAsMagenta) {
    EXPECT_FALSE(Assets::colorNamed("mvlNoSuchColour"));
    EXPECT_EQ(Assets::color(std::string_view("mvlNoSuchColour"), ColorScheme::Light), QColor(255, 0, 255));
}

}  // namespace
