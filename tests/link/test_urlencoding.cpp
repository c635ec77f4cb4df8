/*
 * Checks how text is percent-encoded for URLs and how the host part is taken out of a device-list
 * entry. A slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
 * row, which fetches the columns by name. The slot without a table compares fixed texts directly.
 * No state passes from one check to another.
 */
#include "link/DeviceEntry.h"
#include "base/UrlEncoding.h"

#include <QtTest>

class TestUrlEncoding : public QObject
{
    Q_OBJECT
private slots:
    void percentEncode_data();
    void percentEncode();
    void encodeUrlQuery_data();
    void encodeUrlQuery();
    void encodeQueryPairs();
    void deviceHost_data();
    void deviceHost();
};

void TestUrlEncoding::percentEncode_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The bytes of the UTF-8 form are encoded, not the characters: ü becomes the two escapes
    // %C3%BC.
    QTest::newRow("blank amp umlaut") << QStringLiteral("a b&\u00fc") << QStringLiteral("a%20b%26%C3%BC");
    QTest::newRow("unreserved kept") << QStringLiteral("AZaz09-._~") << QStringLiteral("AZaz09-._~");
    QTest::newRow("reserved") << QStringLiteral("=?/@:+%") << QStringLiteral("%3D%3F%2F%40%3A%2B%25");
    QTest::newRow("euro") << QStringLiteral("\u20ac") << QStringLiteral("%E2%82%AC");
    QTest::newRow("empty") << QString() << QString();
    // The percent sign is encoded as well, so a second pass changes the text again; a caller must
    // encode once.
    QTest::newRow("twice") << QStringLiteral("%20") << QStringLiteral("%2520");
}

void TestUrlEncoding::percentEncode()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(PercentEncode(in), out);
}

void TestUrlEncoding::encodeUrlQuery_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("example") << QStringLiteral("/api/set?name=a b&x=1") << QStringLiteral("/api/set?name=a%20b&x=1");
    QTest::newRow("no query") << QStringLiteral("/a b/c") << QStringLiteral("/a b/c");
    QTest::newRow("path kept") << QStringLiteral("1.2.3.4/p a?x=\u00e4") << QStringLiteral("1.2.3.4/p a?x=%C3%A4");
    // The first question mark separates path and query; a later one is data and becomes %3F.
    QTest::newRow("second ?") << QStringLiteral("/a?b=c?d") << QStringLiteral("/a?b=c%3Fd");
    QTest::newRow("empty runs") << QStringLiteral("/?&=&") << QStringLiteral("/?&=&");
}

void TestUrlEncoding::encodeUrlQuery()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(EncodeUrlQuery(in), out);
}

void TestUrlEncoding::encodeQueryPairs()
{
    QCOMPARE(EncodeQueryPairs(QStringLiteral("a b=c/d&e")), QStringLiteral("a%20b=c%2Fd&e"));
    // The input is taken as a query without a path, so even the first question mark is data.
    QCOMPARE(EncodeQueryPairs(QStringLiteral("x?y=1")), QStringLiteral("x%3Fy=1"));
}

void TestUrlEncoding::deviceHost_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::newRow("port 80") << "192.168.1.50" << true << "80" << "192.168.1.50";
    QTest::newRow("port 8080") << "192.168.1.50" << true << "8080" << "192.168.1.50:8080";
    QTest::newRow("port 8080 not asked") << "192.168.1.50" << false << "8080" << "192.168.1.50";
    QTest::newRow("up to blank") << "192.168.1.50 (Keller)" << true << "81" << "192.168.1.50:81";
    QTest::newRow("other chars dropped") << "ip:10.0.0.7x" << false << "80" << "10.0.0.7";
    // No digit or dot is left here, so the host is empty and no port is appended, although 8080 is
    // asked for.
    QTest::newRow("cloud") << "Cloud Verbindung" << true << "8080" << "";
    QTest::newRow("manual") << "Manuelle Eingabe" << true << "8080" << "";
    QTest::newRow("empty") << "" << true << "8080" << "";
    // The port is compared as text: 080 is not 80, so it stays in the result.
    QTest::newRow("port 080") << "1.2.3.4" << true << "080" << "1.2.3.4:080";
}

void TestUrlEncoding::deviceHost()
{
    QFETCH(QString, entry);
    QFETCH(bool, withPort);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QCOMPARE(DeviceHost(entry, withPort, port), host);
    // The overload for an entry must agree with the one for its text.
    QCOMPARE(DeviceHost(DeviceEntry{entry, true}, withPort, port), host);
}

QTEST_GUILESS_MAIN(TestUrlEncoding)
#include "test_urlencoding.moc"
