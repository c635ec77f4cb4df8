#pragma once
// Test fixture: a small plain-HTTP stand-in for a device on the LAN (a Hue bridge, a Sonos
// player) on a loopback address and a free port. Each path answers with a queue of texts
// (the last one stays), so a bridge can refuse a first authorisation and accept the next.
// Every request is recorded.
//
//   FakeLanDevice bridge(QStringLiteral("127.0.0.41"));
//   QVERIFY2(bridge.start(), qPrintable(bridge.error()));
//   bridge.setAnswers("/api", {R"([{"error":{"type":101}}])", R"([{"success":{"username":"u1"}}])"});
//   ... requests to bridge.hostWithPort() ...
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

struct FakeLanRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray authorization; // the Authorization header, empty when none was sent
    QByteArray body;
};

class FakeLanDevice : public QTcpServer
{
    Q_OBJECT
public:
    explicit FakeLanDevice(QString address, QObject *parent = nullptr);
    ~FakeLanDevice() override;

    bool start();
    QString error() const { return m_error; }
    QString address() const { return m_address; }
    QString hostWithPort() const;

    // Answers of a path, in order; the last one is repeated. A path without answers gets 404.
    void setAnswers(const QByteArray &path, const QList<QByteArray> &bodies);
    void setAnswer(const QByteArray &path, const QByteArray &body) { setAnswers(path, {body}); }
    QList<FakeLanRequest> requests() const { return m_requests; }
    QList<FakeLanRequest> requests(const QByteArray &path) const;

private:
    void serve(QTcpSocket *socket, QByteArray *buffer);

    QString m_address;
    QString m_error;
    QHash<QByteArray, QList<QByteArray>> m_answers;
    QList<FakeLanRequest> m_requests;
};
