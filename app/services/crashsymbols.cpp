#include "app/services/crashsymbols.h"

#include "app/services/crashreport.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The module's own file, when it is one: the report is outside input, so only an
// absolute path to an existing regular file reaches addr2line, as an argument of
// its own (no shell sees it).
QString moduleFile(const QString& module, const QString& home) {
    QString path = module;
    if (path.startsWith(QLatin1String("~/")) && !home.isEmpty()) path = home + path.mid(1);
    if (!path.startsWith(u'/') || path.contains(u'\n')) return {};
    const QFileInfo file(path);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

}  // namespace

void symbolise(CrashReport& report, const QString& home) {
    const QString addr2line = QStandardPaths::findExecutable(QStringLiteral("addr2line"));
    if (addr2line.isEmpty()) return;
    QMap<QString, QList<qsizetype>> framesByFile;
    for (qsizetype i = 0; i < report.frames.size(); ++i) {
        const QString file = moduleFile(report.frames[i].module, home);
        if (!file.isEmpty()) framesByFile[file].append(i);
    }
    for (auto it = framesByFile.cbegin(); it != framesByFile.cend(); ++it) {
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), it.key()};
        for (qsizetype i : it.value()) {
            // A return address is one past its call: the call's own byte names its function.
            const uint64_t offset = report.frames[i].offset;
            arguments << QStringLiteral("0x") + QString::number(offset > 0 ? offset - 1 : 0, 16);
        }
        QProcess process;
        process.start(addr2line, arguments);
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished(1000);
            continue;
        }
        // Two lines a frame: the function, then its file and line.
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        for (qsizetype k = 0; k < it.value().size() && 2 * k < lines.size(); ++k) {
            const QString function = lines[2 * k].trimmed();
            if (!function.isEmpty() && function != QLatin1String("??")) report.frames[it.value()[k]].symbol = function;
        }
    }
}
