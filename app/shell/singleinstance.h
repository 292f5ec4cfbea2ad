// One running program per user: a later launch hands its command-line arguments
// to the running one over a local socket only this user may open, then exits.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Messages longer than this are dropped unread.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    static QString defaultServerName();

    // True when a running program took the arguments.
    bool forwardToRunning(QStringList const& arguments, int timeoutMilliseconds = 2000) const;
    // Starts answering later launches; false when the socket cannot be made.
    bool listen();

signals:
    // The arguments of a later launch, already made absolute by the sender.
    void argumentsReceived(QStringList arguments);

private:
    void accept();

    QString serverName_;
    QLocalServer server_;
};
