/*
 * Passes a later launch's command line to the running program, one message per connection. The
 * sender connects, writes a JSON array and disconnects; the receiver gathers the bytes and takes
 * the disconnect as the end, so no length is sent. Both sides need the same server name.
 */
#include "app/shell/singleinstance.h"

#include "engine/base/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// The message: a JSON array of strings, closed by the sender's disconnect.
QByteArray encode(QStringList const& arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

// All or nothing: one element that is not a string rejects the whole array, while "[]" gives an
// empty list, which still counts as a message.
std::optional<QStringList> decode(QByteArray const& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QStringList arguments;
    for (auto const& value : document.array()) {
        if (!value.isString()) return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
    // Has to be set before listen, because Qt applies it when it creates the socket.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

QString SingleInstance::defaultServerName() {
    // The user's runtime folder is private to the user and to the session.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return QStringLiteral("morvel-%1").arg(::getuid());
    return runtime + QStringLiteral("/morvel-instance");
}

bool SingleInstance::forwardToRunning(QStringList const& arguments, int timeoutMilliseconds) const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    // Each wait has its own timeout, so with 2000 ms the three waits can block for about six
    // seconds in all.
    if (!socket.waitForConnected(timeoutMilliseconds)) return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMilliseconds)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMilliseconds);
    return true;
}

bool SingleInstance::listen() {
    if (server_.listen(serverName_)) return true;
    // A socket file left by a program that died: nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    if (probe.waitForConnected(200)) return false;
    // Only after the probe went unanswered: removing the file of a live server would cut it off
    // from later launches.
    QLocalServer::removeServer(serverName_);
    return server_.listen(serverName_);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes) {
                ::zp::logLine(::zp::LogLayer::app, "Dropped an over-long message from another launch");
                // Emptied before abort, which emits disconnected: the handler below then finds
                // nothing to decode.
                buffer->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            // Bytes that arrived together with the disconnect may still be unread. A total of
            // 65536 bytes passes the check below, 65537 does not.
            buffer->append(socket->readAll());
            socket->deleteLater();
            if (buffer->isEmpty() || buffer->size() > kMaxMessageBytes) return;
            if (auto arguments = decode(*buffer))
                emit argumentsReceived(*arguments);
            else {
                ::zp::logLine(::zp::LogLayer::app, "Dropped a malformed message from another launch");
            }
        });
    }
}
