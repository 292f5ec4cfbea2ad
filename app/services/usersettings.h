// The user's stored settings: typed reads over QSettings with a default for every
// absent or ill-typed value, one change signal, and a cache that every writer
// refreshes (all writes go through here, so a cached read equals a fresh one).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// Stored as their raw values; a stored number that names no case reads as the key's default.
struct GeneralSettings {
    enum class PanZoomMode { orbitWithShift = 0, panWithShift = 1 };
    enum class RotationMode { free = 0, keepHorizonLevel = 1 };
    enum class MeasurementSystem { metric = 0, imperial = 1 };
    enum class InterfaceOrientation { left = 0, right = 1 };
    enum class Languages { english = 0, german = 1, italian = 2, japanese = 3, spanish = 4, french = 5 };
};

namespace settingskeys {
inline constexpr char panZoomOrb[] = "panZoomOrb";
inline constexpr char rotationMode[] = "rotationMode";
inline constexpr char interfaceOrientation[] = "interfaceOrientation";
inline constexpr char measurementSystem[] = "measurementSystem";
inline constexpr char dontSendAnonymousCrash[] = "dontSendAnonymousCrash";
inline constexpr char dontSendAnonymousFeedback[] = "dontSendAnonymousFeedback";
// The languages the user picked, first one first; read at start to choose the catalogue.
inline constexpr char appleLanguages[] = "AppleLanguages";
// The version whose release notes were last shown on their own.
inline constexpr char whatsNewVersion[] = "WhatsNewVersion";
inline constexpr char materialShine[] = "materialShine";
inline constexpr char drawEdges[] = "drawEdges";
inline constexpr char diffuseFactor[] = "diffuseFactor";
inline constexpr char ambientFactor[] = "ambientFactor";
inline constexpr char specularFactor[] = "specularFactor";
inline constexpr char lightFactor[] = "lightFactor";
inline constexpr char fovy[] = "fovy";
inline constexpr char savedColors[] = "savedColors";
}  // namespace settingskeys

// What the 3D view reads at every event and frame, typed and with defaults applied.
struct ViewSettings {
    // Always one of their enumeration's raw values.
    int panZoomOrb = 0;
    int rotationMode = 1;
    int interfaceOrientation = 0;
    double materialShine = 50;
    bool drawEdges = false;
    double diffuseFactor = 0.5;
    double ambientFactor = 0.5;
    double specularFactor = 1;
    double lightFactor = 1;
    double fovy = 45;  // degrees, kept within 1...179: 0 would make a singular projection

    GeneralSettings::PanZoomMode panZoomMode() const {
        return panZoomOrb == 1 ? GeneralSettings::PanZoomMode::panWithShift
                               : GeneralSettings::PanZoomMode::orbitWithShift;
    }
    GeneralSettings::RotationMode rotation() const {
        return rotationMode == 1 ? GeneralSettings::RotationMode::keepHorizonLevel
                                 : GeneralSettings::RotationMode::free;
    }
    GeneralSettings::InterfaceOrientation orientation() const {
        return interfaceOrientation == 1 ? GeneralSettings::InterfaceOrientation::right
                                         : GeneralSettings::InterfaceOrientation::left;
    }
};

class UserSettings : public QObject {
    Q_OBJECT
public:
    // The application's settings, shared by every reader and writer in the process.
    static UserSettings& standard();

    explicit UserSettings(std::unique_ptr<QSettings> store, QObject* parent = nullptr);
    ~UserSettings() override;

    // Each gives the fallback when the key is absent or its value has another type.
    int integer(const QString& key, int fallback) const;
    double real(const QString& key, double fallback) const;
    bool boolean(const QString& key, bool fallback) const;
    QString text(const QString& key, const QString& fallback = {}) const;
    // An integer in 0 ..< caseCount, else the fallback.
    int choice(const QString& key, int caseCount, int fallback) const;
    // A list of texts; one stored text counts as a list of one, anything else as none.
    QStringList texts(const QString& key) const;
    // Stored bytes; none when the key is absent or holds another kind.
    std::optional<QByteArray> data(const QString& key) const;
    bool contains(const QString& key) const;

    // "measurementSystem"; without a valid stored value, the locale's system
    // (the United States and the United Kingdom measure in imperial).
    GeneralSettings::MeasurementSystem measurementSystem() const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes pending changes to disk now (before the program hands over to another).
    void sync();
    // Drops every stored value (tests and "reset to defaults").
    void clear();

    const ViewSettings& view() const { return view_; }

signals:
    void changed(const QString& key);

private:
    QVariant raw(const QString& key) const;
    void refreshView();

    std::unique_ptr<QSettings> store_;
    mutable QHash<QString, QVariant> cache_;
    ViewSettings view_;
};
