/*
 * Turns the preset list into JSON and back, and falls back to the built-in palette. load reads the
 * bytes from UserSettings and passes them through decode, which hands each array element to
 * readEntry; save goes the other way through encode. Both directions are all or nothing: one bad
 * component or entry fails the whole list, so a partial list is neither stored nor returned.
 */
#include "app/services/presetcolors.h"

#include "app/services/usersettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t kDefaultPalette[] = {0xE9C46A, 0x86C5EC, 0xAE55BC, 0x5FA73D, 0xDD5228, 0xEAEAEA, 0x7F7F7F};

// Each byte is divided by 255: 0xE9C46A has red 0xE9 = 233, which becomes about 0.914. Opacity is
// always 1 here.
PresetColors::Components fromHex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0};
}

// Every key is required and must hold its own JSON type.
std::optional<PresetColors> readEntry(QJsonValue const& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString()) return std::nullopt;
    // Text that is no UUID parses to the null UUID, which is how a malformed id is noticed.
    const QUuid uuid = QUuid::fromString(id.toString());
    if (uuid.isNull()) return std::nullopt;
    PresetColors entry{uuid, {}};
    for (auto [key, component] : {std::pair{"red", &entry.color.red}, std::pair{"green", &entry.color.green},
                                  std::pair{"blue", &entry.color.blue}, std::pair{"alfa", &entry.color.alfa}}) {
        const QJsonValue v = object.value(QLatin1String(key));
        // Any JSON number passes, a whole 1 as well as 0.5; a quoted "1" does not.
        if (!v.isDouble()) return std::nullopt;
        *component = v.toDouble();
    }
    return entry;
}

}  // namespace

PresetColors PresetColors::withColor(Components color) { return {QUuid::createUuid(), color}; }

std::vector<PresetColors> PresetColors::defaultPalette() {
    std::vector<PresetColors> palette;
    for (std::uint32_t rgb : kDefaultPalette) palette.push_back(withColor(fromHex(rgb)));
    return palette;
}

std::optional<QByteArray> PresetColors::encode(std::vector<PresetColors> const& list) {
    QJsonArray array;
    for (PresetColors const& entry : list) {
        // Qt writes a non-finite number as null, which readEntry refuses, so storing one would
        // cost the user the whole list at the next load.
        for (double component : {entry.color.red, entry.color.green, entry.color.blue, entry.color.alfa})
            if (!std::isfinite(component)) return std::nullopt;
        QJsonObject object;
        object.insert(QLatin1String("id"), entry.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert(QLatin1String("red"), entry.color.red);
        object.insert(QLatin1String("green"), entry.color.green);
        object.insert(QLatin1String("blue"), entry.color.blue);
        object.insert(QLatin1String("alfa"), entry.color.alfa);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<std::vector<PresetColors>> PresetColors::decode(QByteArray const& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    std::vector<PresetColors> list;
    for (QJsonValue const& value : document.array()) {
        auto entry = readEntry(value);
        if (!entry) return std::nullopt;
        list.push_back(*entry);
    }
    return list;
}

std::vector<PresetColors> PresetColors::load(UserSettings const& settings) {
    if (auto stored = settings.data(QLatin1String(settingskeys::savedColors)))
        if (auto list = decode(*stored)) return *list;
    // The defaults are not stored here, so until a list is saved each load gives them new
    // identifiers; an id from one load cannot be looked up in the next.
    return defaultPalette();
}

void PresetColors::save(std::vector<PresetColors> const& list, UserSettings& settings) {
    if (auto json = encode(list)) settings.setValue(QLatin1String(settingskeys::savedColors), *json);
}
