#include "app/services/wholefile.h"

#include <QSaveFile>

bool writeWhole(QSaveFile& target, QByteArray const& bytes) {
    // A disk that fills takes part of a block and says nothing; only the next write fails
    // with the system's reason, which the device then holds.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 now = target.write(bytes.constData() + written, bytes.size() - written);
        if (now <= 0) return false;
        written += now;
    }
    return true;
}

std::optional<QString> saveWholeFile(QString const& path, QByteArray const& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    if (!writeWhole(file, bytes)) {
        // Read before cancelling, which puts its own text in place of the system's reason.
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}
