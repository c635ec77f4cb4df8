#pragma once
// Test fixture: a small stand-in for the maker's cloud service, over HTTPS on 127.0.0.1
// with the test certificate of tests/fixtures/tls. It records every request byte for byte
// and answers each path with a configurable status and text.
//
//   FakeCloud::trustTestCertificate();   // once per test program
//   FakeCloud cloud;
//   QVERIFY2(cloud.start(), qPrintable(cloud.error()));
//   cloud.setAnswer("/dashboard/index.php", 200, "88,00-04-A3-12-34-56");
//   ... requests to cloud.baseUrl() ...
//   QCOMPARE(cloud.requests().at(0).body, expected);
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTcpServer>

struct FakeCloudRequest
{
    QByteArray method;
    QByteArray path;   // without the query
    QByteArray query;  // after "?", raw
    QByteArray contentType;
    QByteArray authorization; // the Authorization header, empty when none was sent
    QByteArray body;
};

class FakeCloud : public QTcpServer
{
    Q_OBJECT
public:
    explicit FakeCloud(QObject *parent = nullptr);
    ~FakeCloud() override;

    bool start();
    QString error() const { return m_error; }
    // "https://127.0.0.1:PORT"
    QString baseUrl() const;

    void setAnswer(const QByteArray &path, int status, const QByteArray &body);
    QList<FakeCloudRequest> requests() const;
    QList<FakeCloudRequest> requests(const QByteArray &path) const;
    void clear();

    // Adds the test CA to the default TLS configuration of this process.
    static bool trustTestCertificate();
    static QString tlsFolder(); // HARBIX_SOURCE_DIR/tests/fixtures/tls

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Answer { int status = 200; QByteArray body = "ok"; };
    QHash<QByteArray, Answer> m_answers;
    QList<FakeCloudRequest> m_requests;
    mutable QMutex m_mutex;
    QString m_error;
    QByteArray m_cert, m_key;
};
