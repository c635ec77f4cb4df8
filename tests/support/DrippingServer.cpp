/*
 * Serves an HTTP answer to its clients one byte per timer tick. start() listens and starts both
 * timers. Each accepted socket goes into m_peers and its position into m_positions at the same
 * index, and drip() walks the two lists together, so every connection gets the answer from its
 * beginning. When m_end fires, the ticking stops and the remaining sockets are disconnected.
 */
#include "DrippingServer.h"

namespace {
const QByteArray kAnswer = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
}

DrippingServer::DrippingServer(int intervalMs, int closeAfterMs, QObject *parent)
    : QTcpServer(parent), m_intervalMs(intervalMs)
{
    connect(&m_timer, &QTimer::timeout, this, &DrippingServer::drip);
    m_end.setSingleShot(true);
    m_end.setInterval(closeAfterMs);
    connect(&m_end, &QTimer::timeout, this, [this] {
        m_timer.stop();
        for (QTcpSocket *s : std::as_const(m_peers))
            if (s)
                s->disconnectFromHost();
    });
}

bool DrippingServer::start()
{
    // Port 0 lets the system pick a free port, so hostWithPort() is useful only after this has
    // succeeded.
    if (!listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return false;
    m_timer.start(m_intervalMs);
    m_end.start();
    return true;
}

QString DrippingServer::hostWithPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void DrippingServer::incomingConnection(qintptr handle)
{
    auto *s = new QTcpSocket(this);
    if (!s->setSocketDescriptor(handle)) {
        delete s;
        return;
    }
    ++m_connections;
    // What the client sends is read and dropped.
    connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    m_peers << s;
    m_positions << 0;
}

void DrippingServer::drip()
{
    for (qsizetype i = 0; i < m_peers.size(); ++i) {
        QTcpSocket *s = m_peers[i];
        // A closed socket leaves a null pointer here once deleted; entries are not removed, which
        // keeps the indices of both lists matched.
        if (!s || s->state() != QAbstractSocket::ConnectedState)
            continue;
        // The head first, then the body's bytes for ever.
        const qsizetype at = m_positions[i]++;
        s->write(at < kAnswer.size() ? kAnswer.mid(at, 1) : QByteArray("x"));
        ++m_dripped;
    }
}
