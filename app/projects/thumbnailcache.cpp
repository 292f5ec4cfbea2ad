#include "app/projects/thumbnailcache.h"

#include <QFileInfo>

QImage ThumbnailCache::image(QString const& path) {
    const QFileInfo file(path);
    if (!file.exists()) return {};
    const QString key = path + QLatin1Char('\n') + QString::number(file.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('\n') + QString::number(file.size());
    if (QImage* cached = images_.object(key)) return *cached;
    ++decodes_;
    QImage read(path);
    // Tiles are 200 x 150 points: twice that covers dense screens and keeps the cache small.
    if (read.width() > 400 || read.height() > 300)
        read = read.scaled(400, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    auto* decoded = new QImage(std::move(read));
    const QImage result = *decoded;
    // A picture that cannot be read is remembered too: it costs a decode only once.
    images_.insert(key, decoded, std::max<qsizetype>(1, decoded->sizeInBytes()));
    return result;
}
