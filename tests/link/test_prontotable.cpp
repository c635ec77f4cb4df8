// The Pronto code table: each manual scene's caption and the learned code that starts it,
// bit for bit, with the parity of the address and the scene number.
#include <QtTest>

#include "link/ProntoTable.h"
#include "model/Configuration.h"

namespace {
const QString kOne = QStringLiteral(" 005F");
const QString kZero = QStringLiteral(" 0013");

QString repeat(const QString &word, int n)
{
    return word.repeated(n);
}

void addScene(Configuration &cfg, quint8 kind, int number, const QString &text)
{
    TTreeData d;
    d.kind = kind;
    d.sceneNumber = quint8(number);
    d.text = text;
    cfg.scenes.appendChild(std::make_unique<SceneNode>(d));
}
} // namespace

class TestProntoTable : public QObject
{
    Q_OBJECT
private slots:
    void sceneCode_data();
    void sceneCode();
    void caption_data();
    void caption();
    void tableText();
};

void TestProntoTable::sceneCode_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("bitsOfNumber"); // the eight words after those of 0x10
    QTest::addColumn<QString>("parity");
    // 0x10 has one bit set: the parity follows the number's bits.
    QTest::newRow("scene 1, two ones: even") << 1 << repeat(kZero, 7) + kOne << kZero;
    QTest::newRow("scene 3, three ones: odd") << 3 << repeat(kZero, 6) + repeat(kOne, 2) << kOne;
    QTest::newRow("scene 16") << 16 << repeat(kZero, 3) + kOne + repeat(kZero, 4) << kZero;
    QTest::newRow("scene 128") << 128 << kOne + repeat(kZero, 7) << kZero;
    QTest::newRow("scene 254, eight ones: even") << 254 << repeat(kOne, 7) + kZero << kZero;
}

void TestProntoTable::sceneCode()
{
    QFETCH(int, number);
    QFETCH(QString, bitsOfNumber);
    QFETCH(QString, parity);
    const QString address = repeat(kZero, 3) + kOne + repeat(kZero, 4); // 0x10
    const QString expected = QStringLiteral("0000 006D 0000 000A 005F 005F") + address + bitsOfNumber + parity
        + QStringLiteral(" 076C");
    QCOMPARE(Link::ProntoSceneCode(number), expected);
    // Frequency word, no once sequence, 10 burst pairs: 4 + 20 words.
    QCOMPARE(Link::ProntoSceneCode(number).split(u' ').size(), 24);
}

void TestProntoTable::caption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("named") << QStringLiteral("Licht Wohnzimmer") << 4 << QStringLiteral("Licht Wohnzimmer:");
    QTest::newRow("unnamed") << QString() << 7 << QStringLiteral("Taste 7:");
    QTest::newRow("unnamed 254") << QString() << 254 << QStringLiteral("Taste 254:");
}

void TestProntoTable::caption()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QString, expected);
    TTreeData d;
    d.sceneNumber = quint8(number);
    d.text = text;
    QCOMPARE(Link::ProntoSceneCaption(d), expected);
}

void TestProntoTable::tableText()
{
    // Manual scenes in tree order; the other triggers have no number a remote could send.
    Configuration cfg;
    addScene(cfg, nkManual, 3, QStringLiteral("Kino"));
    addScene(cfg, nkTimeTrigger, 0, QStringLiteral("Morgens"));
    addScene(cfg, nkManual, 1, QString());
    addScene(cfg, nkSenderTrigger, 0, QStringLiteral("Sender"));
    const QStringList lines = Link::ProntoTableText(cfg).split(u'\n');
    const QStringList expected{QStringLiteral("Kino:"), Link::ProntoSceneCode(3), QString(),
                               QStringLiteral("Taste 1:"), Link::ProntoSceneCode(1), QString(), QString()};
    QCOMPARE(lines, expected);
    QVERIFY(Link::ProntoTableText(Configuration()).isEmpty());
}

QTEST_GUILESS_MAIN(TestProntoTable)
#include "test_prontotable.moc"
