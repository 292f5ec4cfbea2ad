#include "app/projects/trash.h"

#include "engine/base/writeall.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The longest base name, in UTF-8 bytes: room for ".mvl", the Trash's ".100"
// and ".trashinfo" inside the 255 bytes of one file name.
constexpr int kMostNameBytes = 200;
constexpr int kMostTrashNames = 100;

QString errorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A folder of the Trash, made private when it is made.
bool ensureFolder(QString const& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST) return QFileInfo(path).isDir();
    return false;
}

// The name the file has in the Trash: its own, or with a number before its extension
// when an entry of that name is there.
QString trashName(QFileInfo const& file, int number) {
    if (number == 1) return file.fileName();
    if (file.suffix().isEmpty() || file.completeBaseName().isEmpty())
        return QStringLiteral("%1.%2").arg(file.fileName()).arg(number);
    return QStringLiteral("%1.%2.%3").arg(file.completeBaseName()).arg(number).arg(file.suffix());
}

// The entry's record: where the file came from as a URL path (percent-encoded UTF-8,
// so that any name, '%', '#', a line break or letters of any script, is read back as
// it was) and when it was deleted, in local time.
QByteArray trashInfo(QString const& original) {
    return "[Trash Info]\nPath=" + QFile::encodeName(original).toPercentEncoding("/") +
           "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
           "\n";
}

bool writeWhole(int fd, QByteArray const& bytes) {
    return zp::writeAll(fd, bytes.constData(), std::size_t(bytes.size())) && ::fsync(fd) == 0;
}

}  // namespace

QString stagingFolderPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/staging");
}

std::optional<zp::HeldFolder> makeStagingFolder() {
    const QString staging = stagingFolderPath();
    if (staging.isEmpty()) return std::nullopt;
    // Made with its final rights in one step: there is no moment when others may enter.
    return zp::HeldFolder::make(QFile::encodeName(staging).toStdString());
}

QString archiveBaseName(QString const& projectName) {
    QString name = projectName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty()) name = QStringLiteral("Untitled");
    while (name.toUtf8().size() > kMostNameBytes) {
        name.chop(1);
        // Never leave half of a surrogate pair.
        if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    }
    return name;
}

bool moveFileToTrash(QString const& path, QString& error) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = data + QStringLiteral("/Trash");
    if (data.isEmpty() || !QDir().mkpath(data) || !ensureFolder(trash) || !ensureFolder(trash + QStringLiteral("/files")) ||
        !ensureFolder(trash + QStringLiteral("/info"))) {
        error = QStringLiteral("the Trash folder cannot be made");
        return false;
    }
    const QFileInfo file(path);
    const QString original = file.absoluteFilePath();
    for (int number = 1; number <= kMostTrashNames; ++number) {
        const QString name = trashName(file, number);
        const QString trashed = trash + QStringLiteral("/files/") + name;
        if (QFileInfo(trashed).exists() || QFileInfo(trashed).isSymLink()) continue;
        // The record is made first and exclusively: it claims the name.
        const QByteArray info = QFile::encodeName(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = QStringLiteral("%1 could not be moved to the Trash: %2").arg(path, errorText());
            return false;
        }
        const bool recorded = writeWhole(fd, trashInfo(original));
        ::close(fd);
        if (!recorded || ::rename(QFile::encodeName(original).constData(), QFile::encodeName(trashed).constData()) != 0) {
            error = QStringLiteral("%1 could not be moved to the Trash: %2").arg(path, errorText());
            ::unlink(info.constData());
            return false;
        }
        return true;
    }
    error = QStringLiteral("%1 could not be moved to the Trash: too many entries of its name").arg(path);
    return false;
}
