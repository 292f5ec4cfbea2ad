// Typed, cached reads and writes of the user's settings.
#include "app/services/usersettings.h"

#include <QLocale>
#include <QSettings>

#include <algorithm>
#include <cmath>

// Turns loosely typed stored values into typed settings. The typed getters fetch through raw(),
// which fills a cache from the store on first use, and then accept the value or give the caller's
// fallback. A write goes to the store first, then drops the cached entry, rebuilds the
// ViewSettings snapshot and only then emits changed(), so a slot that reads back sees the new
// state.
UserSettings& UserSettings::standard() {
    // Built on the first call. A default QSettings takes its location from the application's
    // organization and name, so those must be set before then.
    static UserSettings settings(std::make_unique<QSettings>());
    return settings;
}

UserSettings::UserSettings(std::unique_ptr<QSettings> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    refreshView();
}

// Defaulted here because destroying the unique_ptr needs the full QSettings type, which the header
// only forward-declares.
UserSettings::~UserSettings() = default;

QVariant UserSettings::raw(const QString& key) const {
    auto it = cache_.constFind(key);
    // An absent key is cached too, as an invalid QVariant, so repeated misses do not go back to
    // the store.
    if (it == cache_.constEnd()) it = cache_.insert(key, store_->value(key));
    return *it;
}

bool UserSettings::contains(const QString& key) const { return raw(key).isValid(); }

// Stored files hold numbers as text, so text that reads fully as the wanted type
// counts as that type; booleans and other kinds do not.
int UserSettings::integer(const QString& key, int fallback) const {
    const QVariant v = raw(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const int i = v.toInt(&ok);
        return ok ? i : fallback;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // " 42 " gives 42; "4.5", or a number too large for int, fails and gives the fallback.
        const int i = v.toString().trimmed().toInt(&ok);
        return ok ? i : fallback;
    }
    default:
        return fallback;
    }
}

double UserSettings::real(const QString& key, double fallback) const {
    const QVariant v = raw(key);
    bool ok = false;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        d = v.toDouble(&ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        d = v.toString().trimmed().toDouble(&ok);
        break;
    default:
        break;
    }
    // Text such as "nan" or "inf" parses successfully, so finiteness is checked separately; this
    // also keeps NaN out of the clamp in refreshView().
    return ok && std::isfinite(d) ? d : fallback;
}

bool UserSettings::boolean(const QString& key, bool fallback) const {
    const QVariant v = raw(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    }
    return fallback;
}

QString UserSettings::text(const QString& key, const QString& fallback) const {
    const QVariant v = raw(key);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

// With caseCount 2, a stored "1" gives 1, while "5" or "-1" gives the fallback. The fallback
// itself is not range-checked.
int UserSettings::choice(const QString& key, int caseCount, int fallback) const {
    const int value = integer(key, fallback);
    return value >= 0 && value < caseCount ? value : fallback;
}

QStringList UserSettings::texts(const QString& key) const {
    const QVariant v = raw(key);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    // The settings file writes a list of one as a plain text.
    if (v.typeId() == QMetaType::QString) return {v.toString()};
    return {};
}

GeneralSettings::MeasurementSystem UserSettings::measurementSystem() const {
    using M = GeneralSettings::MeasurementSystem;
    // Both the US and the UK imperial variants differ from MetricSystem and so become 1.
    const int localeDefault = QLocale().measurementSystem() == QLocale::MetricSystem ? 0 : 1;
    return choice(settingskeys::measurementSystem, 2, localeDefault) == 1 ? M::imperial : M::metric;
}

std::optional<QByteArray> UserSettings::data(const QString& key) const {
    const QVariant v = raw(key);
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    return v.toByteArray();
}

void UserSettings::setValue(const QString& key, const QVariant& value) {
    store_->setValue(key, value);
    // Must come before refreshView(), which reads through the cache and would otherwise pick up
    // the old value.
    cache_.remove(key);
    refreshView();
    emit changed(key);
}

void UserSettings::remove(const QString& key) {
    store_->remove(key);
    cache_.remove(key);
    refreshView();
    emit changed(key);
}

void UserSettings::sync() { store_->sync(); }

void UserSettings::clear() {
    // Listed before the store is emptied, since afterwards there would be no keys left to
    // announce.
    const QStringList keys = store_->allKeys();
    store_->clear();
    cache_.clear();
    refreshView();
    for (const QString& key : keys) emit changed(key);
}

void UserSettings::refreshView() {
    namespace k = settingskeys;
    // A default-constructed ViewSettings supplies the fallbacks, so the defaults are written only
    // in the struct.
    const ViewSettings d;
    ViewSettings v;
    v.panZoomOrb = choice(k::panZoomOrb, 2, d.panZoomOrb);
    v.rotationMode = choice(k::rotationMode, 2, d.rotationMode);
    v.interfaceOrientation = choice(k::interfaceOrientation, 2, d.interfaceOrientation);
    v.materialShine = real(k::materialShine, d.materialShine);
    v.drawEdges = boolean(k::drawEdges, d.drawEdges);
    v.diffuseFactor = real(k::diffuseFactor, d.diffuseFactor);
    v.ambientFactor = real(k::ambientFactor, d.ambientFactor);
    v.specularFactor = real(k::specularFactor, d.specularFactor);
    v.lightFactor = real(k::lightFactor, d.lightFactor);
    // A stored 0 becomes 1 and 200 becomes 179, rather than falling back to 45.
    v.fovy = std::clamp(real(k::fovy, d.fovy), 1.0, 179.0);
    view_ = v;
}
