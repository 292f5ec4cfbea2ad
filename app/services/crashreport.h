// A crash report as the handler wrote it, read back at the next start: its fields,
// its stack frames (address, offset in its module, the module) and, once
// symbolised, the function of each frame it could name. Sent as one JSON object.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

struct CrashFrame {
    uint64_t address = 0;
    uint64_t offset = 0;  // from the module's load address; the address itself when the module is unknown
    QString module;       // "?" when the address was in no module loaded at installation
    QString symbol;       // empty until symbolised
};

struct CrashReport {
    QString version;
    QString commit;
    QString user;
    qint64 time = 0;  // seconds since 1970, UTC
    int signal = 0;
    QString signalName;
    QString exceptionType;  // set when an uncaught exception ended the program
    QString thread;
    QVector<CrashFrame> frames;

    // Nothing when the text is not a whole report of the handler's.
    static std::optional<CrashReport> parse(const QByteArray& text);
    QJsonObject toJson() const;
    // Every text that holds the home folder holds "~" in its place.
    void scrub(const QString& home);
};
