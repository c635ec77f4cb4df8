#pragma once
// A hostile peer on 127.0.0.1: it accepts every connection and then sends its answer one
// byte at a time, one byte every intervalMs, so that no stall time-out ever fires. The
// answer does not end (a head announcing a body far larger than what comes) until the
// server gives up after closeAfterMs and closes every connection.
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class DrippingServer : public QTcpServer
{
    Q_OBJECT
public:
    DrippingServer(int intervalMs, int closeAfterMs, QObject *parent = nullptr);
    bool start();
    QString hostWithPort() const;
    int connections() const { return m_connections; }
    qint64 bytesDripped() const { return m_dripped; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    void drip();

    int m_intervalMs;
    QTimer m_timer;
    QTimer m_end;
    QList<QPointer<QTcpSocket>> m_peers;
    QList<qsizetype> m_positions;
    int m_connections = 0;
    qint64 m_dripped = 0;
};
