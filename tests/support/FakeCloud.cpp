/*
 * Accepts TLS connections on loopback, parses one HTTP request per connection and answers it from
 * a table keyed by path. start() loads the certificate and key that incomingConnection() gives to
 * each socket, so it has to succeed before baseUrl() is of use. A connection gathers bytes in its
 * own buffer until a request is complete; the request is then recorded and the reply sent. m_mutex
 * guards the answers and the recorded requests, so a test may set or read them from another thread
 * than the one serving the sockets.
 */
#include "FakeCloud.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {
constexpr qsizetype kMaxRequest = 16 * 1024 * 1024;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

FakeCloud::FakeCloud(QObject *parent) : QTcpServer(parent) {}
FakeCloud::~FakeCloud() { close(); }

QString FakeCloud::tlsFolder()
{
    return qEnvironmentVariable("HARBIX_SOURCE_DIR") + QStringLiteral("/tests/fixtures/tls");
}

bool FakeCloud::trustTestCertificate()
{
    const QList<QSslCertificate> ca = QSslCertificate::fromData(readFile(tlsFolder() + QStringLiteral("/test-ca.pem")));
    if (ca.isEmpty())
        return false;
    // The default is copied, extended and stored back, so sockets that exist already keep their
    // old settings.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(conf);
    return true;
}

bool FakeCloud::start()
{
    m_cert = readFile(tlsFolder() + QStringLiteral("/test-server.pem"));
    m_key = readFile(tlsFolder() + QStringLiteral("/test-server.key"));
    if (m_cert.isEmpty() || m_key.isEmpty()) {
        m_error = QStringLiteral("test certificate missing in ") + tlsFolder();
        return false;
    }
    if (!QSslSocket::supportsSsl()) {
        m_error = QStringLiteral("no TLS support");
        return false;
    }
    // Port 0 lets the system pick a free port, which baseUrl() reads back through serverPort().
    if (!listen(QHostAddress::LocalHost, 0)) {
        m_error = errorString();
        return false;
    }
    return true;
}

QString FakeCloud::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

void FakeCloud::setAnswer(const QByteArray &path, int status, const QByteArray &body)
{
    QMutexLocker l(&m_mutex);
    m_answers.insert(path, Answer{status, body});
}

QList<FakeCloudRequest> FakeCloud::requests() const
{
    QMutexLocker l(&m_mutex);
    return m_requests;
}

QList<FakeCloudRequest> FakeCloud::requests(const QByteArray &path) const
{
    QList<FakeCloudRequest> out;
    // The other overload takes the lock and returns a copy; holding the lock here as well would
    // deadlock, as QMutex is not recursive.
    for (const FakeCloudRequest &r : requests())
        if (r.path == path)
            out << r;
    return out;
}

void FakeCloud::clear()
{
    QMutexLocker l(&m_mutex);
    m_requests.clear();
}

void FakeCloud::incomingConnection(qintptr handle)
{
    auto *s = new QSslSocket(this);
    if (!s->setSocketDescriptor(handle)) {
        delete s;
        return;
    }
    s->setLocalCertificate(QSslCertificate(m_cert));
    s->setPrivateKey(QSslKey(m_key, QSsl::Rsa));
    auto *buf = new QByteArray;
    connect(s, &QSslSocket::disconnected, s, [s, buf] {
        delete buf;
        s->deleteLater();
    });
    connect(s, &QSslSocket::readyRead, s, [this, s, buf] {
        *buf += s->readAll();
        const qsizetype headEnd = buf->indexOf("\r\n\r\n");
        // Data can arrive in pieces, so without the blank line after the headers the bytes stay in
        // the buffer for the next readyRead.
        if (headEnd < 0 || buf->size() > kMaxRequest)
            return;
        qint64 length = 0;
        FakeCloudRequest r;
        const QList<QByteArray> lines = buf->left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype q = target.indexOf('?');
        // A target of "/a?x=1" gives the path "/a" and the query "x=1"; answers are looked up by
        // the path alone.
        r.path = q < 0 ? target : target.left(q);
        r.query = q < 0 ? QByteArray() : target.mid(q + 1);
        for (const QByteArray &line : lines) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
            if (l.toLower().startsWith("content-type:"))
                r.contentType = l.mid(13).trimmed();
            if (l.toLower().startsWith("authorization:"))
                r.authorization = l.mid(14).trimmed();
        }
        // With the blank line at offset 120 and a length of 10, the request is complete at 134
        // bytes.
        if (buf->size() - (headEnd + 4) < length)
            return;
        r.body = buf->mid(headEnd + 4, length);
        buf->clear();
        Answer a;
        {
            QMutexLocker l(&m_mutex);
            // A path with no answer set gets the defaults of Answer: status 200 and the body "ok".
            a = m_answers.value(r.path, Answer{});
            m_requests << r;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error") + "\r\n";
        out += "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n" + a.body;
        s->write(out);
        s->disconnectFromHost();
    });
    s->startServerEncryption();
}
