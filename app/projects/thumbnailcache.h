// Decoded tile pictures, kept by file path and modification time so a repaint
// decodes nothing and a rewritten thumbnail is read again. Main thread.
#pragma once

#include <QCache>
#include <QImage>
#include <QString>

class ThumbnailCache {
public:
    explicit ThumbnailCache(qsizetype maximumBytes = 64 << 20) : images_(maximumBytes) {}

    // The picture at path; a null image when there is none or it cannot be read.
    QImage image(QString const& path);
    qsizetype decodes() const { return decodes_; }

private:
    QCache<QString, QImage> images_;
    qsizetype decodes_ = 0;
};
