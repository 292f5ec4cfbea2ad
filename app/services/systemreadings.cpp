// Linux readings behind the device description.
#include "app/services/systemreadings.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace systemreadings {

// A text of nothing but blanks counts as no value, which lets firstTextFile go on to its next
// path.
std::optional<QString> textValue(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> firstTextFile(const QStringList& paths) {
    for (const QString& path : paths) {
        QFile file(path);
        // A missing or unreadable file is passed over like an empty one, so the order of the paths
        // is the order of preference.
        if (!file.open(QIODevice::ReadOnly)) continue;
        // These files are a line or two; a cap keeps a wrong path from reading much.
        if (auto text = textValue(file.read(4096))) return text;
    }
    return std::nullopt;
}

QString versionTriple(const QString& release) {
    // Anchored at the start, with the second and third numbers optional. A release that does not
    // begin with a digit matches nothing, and its three empty captures give "0.0.0".
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = leading.match(release);
    QStringList parts;
    for (int i = 1; i <= 3; ++i) {
        const QString number = match.captured(i);
        // Going through a number drops leading zeros, so "6.08" gives "6.8.0"; one too large for
        // 64 bits becomes 0.
        parts << (number.isEmpty() ? QStringLiteral("0") : QString::number(number.toULongLong()));
    }
    return parts.join(u'.');
}

QString kernelName() {
    utsname names{};
    return uname(&names) == 0 ? QString::fromUtf8(names.sysname) : QString();
}

QString kernelRelease() {
    utsname names{};
    return uname(&names) == 0 ? QString::fromUtf8(names.release) : QString();
}

std::optional<int32_t> elfMachine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray header = file.read(20);
    // Twenty bytes reach just past the machine field. The literal is split because "\x7fE" would
    // be read as one longer hexadecimal escape.
    if (header.size() < 20 || !header.startsWith("\x7f" "ELF")) return std::nullopt;
    // e_machine: two bytes at 18, in the byte order that byte 5 names (1 little, 2 big).
    const auto low = uint8_t(header[18]);
    const auto high = uint8_t(header[19]);
    // Bytes 62, 0 in little order give 62; 0, 183 in big order give 183. The casts to unsigned
    // above keep a byte such as 183 from turning negative where char is signed.
    return header[5] == 2 ? int32_t(low << 8 | high) : int32_t(high << 8 | low);
}

}  // namespace systemreadings
