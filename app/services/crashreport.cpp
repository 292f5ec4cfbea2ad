/*
 * Turns the text the crash handler wrote into a CrashReport, and that into the JSON object to be
 * sent. Parsing is strict about the whole and lenient about the parts: the heading, a readable
 * signal line and the closing "end" are required, while an unknown key or a malformed frame is
 * passed over. Symbols are left empty here and filled in between parsing and toJson. Scrubbing has
 * to come after that filling, since it covers the symbols too.
 */
#include "app/services/crashreport.h"

#include "app/services/crashhandler.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>

namespace {

// A bare "0x", a stray character or a value beyond 64 bits makes the conversion fail and gives
// nothing, so a damaged number is never read as 0.
std::optional<uint64_t> hexNumber(const QByteArray& text) {
    if (!text.startsWith("0x")) return std::nullopt;
    bool ok = false;
    const qulonglong value = text.mid(2).toULongLong(&ok, 16);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

// Splits at the first two spaces only, so a module path may itself hold spaces. "0x7f10 0x10
// /opt/my lib.so" has them at 6 and 11, giving address 0x7f10, offset 0x10 and module "/opt/my
// lib.so".
std::optional<CrashFrame> frameOf(const QByteArray& value) {
    const qsizetype first = value.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : value.indexOf(' ', first + 1);
    if (second < 0) return std::nullopt;
    const auto address = hexNumber(value.left(first));
    const auto offset = hexNumber(value.mid(first + 1, second - first - 1));
    if (!address || !offset) return std::nullopt;
    return CrashFrame{*address, *offset, QString::fromUtf8(value.mid(second + 1)), {}};
}

QString hex(uint64_t value) { return QStringLiteral("0x") + QString::number(value, 16); }

QString withoutHome(QString text, const QString& home) {
    // An empty home would match at every position, and "/" is no folder worth hiding.
    if (home.size() < 2) return text;
    // Only a whole folder name: "/home/ann" is not inside "/home/anna".
    qsizetype at = 0;
    while ((at = text.indexOf(home, at)) >= 0) {
        const qsizetype after = at + home.size();
        // The end of the text is tested first, so text[after] is never read past it. With home
        // "/home/ann", "/home/ann/x" becomes "~/x".
        if (after == text.size() || text[after] == u'/') {
            text.replace(at, home.size(), QStringLiteral("~"));
            at += 1;
        } else {
            at = after;
        }
    }
    return text;
}

}  // namespace

std::optional<CrashReport> CrashReport::parse(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.value(0) != kCrashReportHeading) return std::nullopt;
    CrashReport report;
    bool ended = false;
    bool signalSeen = false;
    for (qsizetype i = 1; i < lines.size() && !ended; ++i) {
        const QByteArray& line = lines[i];
        if (line == "end") {
            ended = true;
            continue;
        }
        const qsizetype colon = line.indexOf(": ");
        // Skips lines without a separator or with an empty key. Only the first ": " divides, so a
        // value may contain another.
        if (colon <= 0) continue;
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 2);
        if (key == "version") report.version = QString::fromUtf8(value);
        else if (key == "commit") report.commit = QString::fromUtf8(value);
        else if (key == "user") report.user = QString::fromUtf8(value);
        else if (key == "time") report.time = value.toLongLong();
        else if (key == "exception") report.exceptionType = QString::fromUtf8(value);
        else if (key == "thread") report.thread = QString::fromUtf8(value);
        else if (key == "signal") {
            // "11 SIGSEGV" splits at 2 into number 11 and its name; without the space the report
            // is refused.
            const qsizetype space = value.indexOf(' ');
            bool ok = false;
            report.signal = value.left(space).toInt(&ok);
            report.signalName = QString::fromUtf8(value.mid(space + 1));
            signalSeen = ok && space > 0;
        } else if (key == "frame") {
            if (auto frame = frameOf(value)) report.frames.append(*frame);
        }
    }
    // A missing "end" means the writing was cut short.
    if (!ended || !signalSeen) return std::nullopt;
    return report;
}

QJsonObject CrashReport::toJson() const {
    QJsonArray stack;
    for (const CrashFrame& frame : frames) {
        // Addresses go out as hex text because a JSON number read as a double is exact only up to
        // 2^53.
        QJsonObject entry{{QStringLiteral("address"), hex(frame.address)},
                          {QStringLiteral("offset"), hex(frame.offset)},
                          {QStringLiteral("module"), frame.module}};
        if (!frame.symbol.isEmpty()) entry.insert(QStringLiteral("symbol"), frame.symbol);
        stack.append(entry);
    }
    QJsonObject object{
        {QStringLiteral("user"), user},
        {QStringLiteral("version"), version},
        {QStringLiteral("commit"), commit},
        {QStringLiteral("time"), QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODate)},
        {QStringLiteral("signal"), signalName},
        {QStringLiteral("signalNumber"), signal},
        {QStringLiteral("thread"), thread},
        {QStringLiteral("frames"), stack},
    };
    // The key is left out, not sent empty, when no exception was recorded.
    if (!exceptionType.isEmpty()) object.insert(QStringLiteral("exception"), exceptionType);
    return object;
}

void CrashReport::scrub(const QString& home) {
    for (QString* text : {&version, &commit, &user, &exceptionType, &thread}) *text = withoutHome(*text, home);
    for (CrashFrame& frame : frames) {
        frame.module = withoutHome(frame.module, home);
        frame.symbol = withoutHome(frame.symbol, home);
    }
}
