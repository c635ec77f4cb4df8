/*
 * Serves plain HTTP on one loopback address, taking a single request per connection and closing
 * after the reply. The constructor wires each new socket to a buffer of its own, and serve() adds
 * to that buffer on every readyRead until the headers and the announced body are in. It then
 * records the request and takes the next answer queued for its path. There is no lock, so the
 * object is to be used from the thread it lives in.
 */
#include "FakeLanDevice.h"

#include <QTcpSocket>

namespace {
constexpr qsizetype kMaxRequest = 1024 * 1024;
}

FakeLanDevice::FakeLanDevice(QString address, QObject *parent) : QTcpServer(parent), m_address(std::move(address))
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting sockets, so all of them are
        // taken.
        while (QTcpSocket *s = nextPendingConnection()) {
            auto *buf = new QByteArray;
            connect(s, &QTcpSocket::disconnected, s, [s, buf] {
                delete buf;
                s->deleteLater();
            });
            connect(s, &QTcpSocket::readyRead, s, [this, s, buf] { serve(s, buf); });
        }
    });
}

FakeLanDevice::~FakeLanDevice()
{
    close();
}

bool FakeLanDevice::start()
{
    if (!listen(QHostAddress(m_address), 0)) {
        m_error = errorString();
        return false;
    }
    return true;
}

QString FakeLanDevice::hostWithPort() const
{
    return m_address + QLatin1Char(':') + QString::number(serverPort());
}

void FakeLanDevice::setAnswers(const QByteArray &path, const QList<QByteArray> &bodies)
{
    m_answers.insert(path, bodies);
}

QList<FakeLanRequest> FakeLanDevice::requests(const QByteArray &path) const
{
    QList<FakeLanRequest> out;
    for (const FakeLanRequest &r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

void FakeLanDevice::serve(QTcpSocket *s, QByteArray *buf)
{
    *buf += s->readAll();
    if (buf->size() > kMaxRequest) {
        s->abort();
        return;
    }
    const qsizetype end = buf->indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buf->left(end).split('\n');
    FakeLanRequest r;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    // The query stays part of the path here, so answers for "/a?x=1" must be set under that full
    // text.
    r.path = first.value(1);
    qint64 length = 0;
    for (const QByteArray &l : lines.mid(1)) {
        const qsizetype colon = l.indexOf(':');
        const QByteArray key = l.left(colon).trimmed().toLower();
        const QByteArray value = l.mid(colon + 1).trimmed();
        if (key == "content-length")
            length = value.toLongLong();
        if (key == "authorization")
            r.authorization = value;
    }
    // The 4 is the length of the blank-line mark; an incomplete body waits for the next readyRead.
    if (buf->size() - end - 4 < length)
        return;
    r.body = buf->mid(end + 4, length);
    m_requests << r;
    QByteArray status = "200 OK";
    QByteArray body;
    auto it = m_answers.find(r.path);
    if (it == m_answers.end() || it->isEmpty()) {
        status = "404 Not Found";
        body = "not found";
    } else {
        // With answers A and B queued, the first request gets A and all later ones get B.
        body = it->size() > 1 ? it->takeFirst() : it->first();
    }
    s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
             + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
}
