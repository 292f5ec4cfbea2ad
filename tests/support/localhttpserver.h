// A plain HTTP/1.1 server on 127.0.0.1 for tests of the online services: it keeps
// every request it receives and answers each from a queue of canned replies (the
// last reply repeats once the queue is down to one). Runs on the test's event loop.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zp::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;  // with the query, as sent
    QList<std::pair<QByteArray, QByteArray>> headers;  // in the order sent, names as sent
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return {};
    }
};

struct CannedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

class LocalHttpServer : public QObject {
public:
    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    // "http://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString& path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    void reply(CannedReply r) { replies_.append(std::move(r)); }
    const QList<ReceivedRequest>& requests() const { return requests_; }

    // Stops listening: later connections are refused.
    void close() { server_.close(); }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        ReceivedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length) return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffers_.remove(socket);
        requests_.append(request);

        const CannedReply r = replies_.size() > 1 ? replies_.takeFirst() : replies_.value(0, CannedReply{});
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(r.status) + " Canned\r\n";
        answer += "Content-Type: " + r.contentType + "\r\n";
        answer += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n";
        answer += r.body;
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QList<CannedReply> replies_;
    QList<ReceivedRequest> requests_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace zp::test
