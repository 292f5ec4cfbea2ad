/*
 * Renders a named SVG in two chosen colours and caches the result. Artwork text is cached by name
 * and finished pictures by everything that shapes them, so a repeated request neither reads nor
 * renders again; a name without artwork takes the placeholder path.
 */
#include "app/toolbar/toolbarsymbols.h"

#include "engine/base/log.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

namespace toolbar_symbols {

namespace {

QString pathOf(QString const& name) { return QStringLiteral(":/morvel/images/%1.svg").arg(name); }

// Artwork texts read once per name; empty for a missing one.
QByteArray const& artwork(QString const& name) {
    // A file that cannot be opened is stored as an empty text, so it is not tried again.
    static QHash<QString, QByteArray> texts;
    auto found = texts.find(name);
    if (found == texts.end()) {
        QFile file(pathOf(name));
        found = texts.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *found;
}

// Six hex digits without alpha, the same form as the markers being replaced.
QByteArray hexOf(QColor const& color) { return color.name(QColor::HexRgb).toLatin1(); }

QPixmap placeholder(QString const& name, QSize size, QColor const& primary, qreal pixelRatio) {
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        ::zp::logLine(::zp::LogLayer::app, "Toolbar image not found: " + name.toStdString());
    }
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(primary, 1.5, Qt::DotLine));
    painter.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), 3, 3);
    return pixmap;
}

}  // namespace

bool exists(QString const& name) { return !artwork(name).isEmpty(); }

QPixmap pixmap(QString const& name, QSize size, QColor const& primary, QColor const& secondary, qreal pixelRatio) {
    // A copy, so the replacements below leave the cached artwork with its markers for the next
    // colours.
    QByteArray text = artwork(name);
    if (text.isEmpty()) return placeholder(name, size, primary, pixelRatio);
    // Anything that changes the pixels must be in the key, or a stale picture would be returned.
    // An example is "fillet|24x24|#ff112233|#ff445566|2".
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(primary.name(QColor::HexArgb), secondary.name(QColor::HexArgb))
                            .arg(pixelRatio);
    static QHash<QString, QPixmap> cache;
    if (auto hit = cache.constFind(key); hit != cache.constEnd()) return *hit;

    // The replacement is case-sensitive, hence both spellings of each marker.
    text.replace("#FF00FF", hexOf(primary)).replace("#ff00ff", hexOf(primary));
    text.replace("#00FFFF", hexOf(secondary)).replace("#00ffff", hexOf(secondary));
    QSvgRenderer renderer(text);
    // Size 24x24 at ratio 2 gives 48x48 pixels, while painting still uses 24x24 coordinates.
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

}  // namespace toolbar_symbols
