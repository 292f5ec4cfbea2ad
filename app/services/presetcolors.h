// The colour panel's own palette: preset colours the user adds, deletes and
// resets, kept under "savedColors" as a JSON array of {"id", "red", "green",
// "blue", "alfa"} objects. Components are kept as the doubles that were stored,
// so a list read and written again does not drift.
#pragma once

#include <QByteArray>
#include <QUuid>

#include <optional>
#include <vector>

class QJsonObject;
class UserSettings;

struct PresetColors {
    // sRGB components and opacity, 0 to 1 (other values are kept as they came).
    struct Components {
        double red = 0, green = 0, blue = 0, alfa = 1;
        bool operator==(Components const&) const = default;
    };

    QUuid id;
    Components color;

    bool operator==(PresetColors const&) const = default;

    // A new preset with a fresh identifier.
    static PresetColors withColor(Components color);

    // The seven colours every palette starts from, each with a fresh identifier.
    static std::vector<PresetColors> defaultPalette();
    // The stored list in stored order (an empty list too); the default palette when
    // nothing is stored or any entry cannot be read.
    static std::vector<PresetColors> load(UserSettings const& settings);
    // Stores the whole list, replacing what was there; stores nothing when the list
    // cannot be written as JSON.
    static void save(std::vector<PresetColors> const& list, UserSettings& settings);

    // The JSON form of a list (none when a component is not a finite number, which
    // JSON cannot hold), and its reading (none when any entry is unreadable).
    static std::optional<QByteArray> encode(std::vector<PresetColors> const& list);
    static std::optional<std::vector<PresetColors>> decode(QByteArray const& json);
};
