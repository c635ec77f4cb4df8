// Teach-in telegrams as the simulated gateway receives them: the texts, how many, in
// which order, and the pauses between them; a cancel ends the remaining passes.
#include "GatewaySim.h"

#include "actuators/TeachIn.h"
#include "base/AppPaths.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/GatewayTarget.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTeachInGateway : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppPaths::setSettingsFolderForTesting(m_dir.path());
        GatewayTimeouts::setForTesting(3000, 3000);
        Messages::clearHistory();
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
    }
    void cleanupTestCase()
    {
        Link::linkHooks() = LinkHooks{};
        m_sim.stop();
    }

    void passesReachTheGatewayInOrder_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("minGapMs");
        QTest::newRow("IT register") << int(ActProto::IT) << int(TeachKind::Register)
                                     << "cmd=typ,it,did,974500,aid,3,acmd,1,lrn,1,seq,15" << 5 << 95;
        QTest::newRow("IT unregister") << int(ActProto::IT) << int(TeachKind::Unregister)
                                       << "cmd=typ,it,did,974500,aid,3,acmd,0,lrn,1,seq,15" << 5 << 95;
        QTest::newRow("FS20 register") << int(ActProto::FS20) << int(TeachKind::Register)
                                       << "cmd=typ,fs,did,974500,acmd,7,seq,20" << 5 << 0;
        QTest::newRow("GIRA register") << int(ActProto::Gira) << int(TeachKind::Register)
                                       << "cmd=typ,in,did,974500,aid,3,hc,1,ch,2,acmd,3,seq,10" << 5 << 0;
        QTest::newRow("Somfy register") << int(ActProto::Somfy) << int(TeachKind::Register)
                                        << "cmd=typ,som,did,974500,aid,3,acmd,4,seq,20" << 1 << 0;
        QTest::newRow("Romotec unregister") << int(ActProto::Romotec) << int(TeachKind::Unregister)
                                            << "cmd=typ,rom,did,974500,aid,3,acmd,4,seq,4" << 1 << 0;
    }
    void passesReachTheGatewayInOrder()
    {
        QFETCH(int, protocol);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, minGapMs);
        TTreeDataAktor a;
        a.Protocol = quint8(protocol);
        a.DeviceId = 0x974500;
        a.Index = 3;
        a.Address = 1;
        a.SubAddress = 2;
        const qsizetype before = controlRecords().size();
        std::atomic<bool> cancel{false};
        const int sent = Actuators::RunTeachInPasses(Actuators::PlanTeachIn(a, TeachKind(kind)), [this](const QString &t) { return SendControl(target(), t); }, cancel);
        QCOMPARE(sent, count);
        const QList<QJsonObject> got = controlRecords().mid(before);
        QCOMPARE(got.size(), count);
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i][QStringLiteral("body")].toString(), text);
            if (i > 0)
                QVERIFY2(got[i][QStringLiteral("t")].toDouble() - got[i - 1][QStringLiteral("t")].toDouble() >= minGapMs,
                         qPrintable(QStringLiteral("gap before pass %1").arg(i + 1)));
        }
        QVERIFY(Messages::history().isEmpty()); // no failure message
    }

    void cancelEndsTheRemainingPasses()
    {
        TTreeDataAktor a;
        a.Protocol = ActProto::FS20;
        a.DeviceId = 0x112233;
        const qsizetype before = controlRecords().size();
        std::atomic<bool> cancel{false};
        int calls = 0;
        const int sent = Actuators::RunTeachInPasses(Actuators::PlanTeachIn(a, TeachKind::Register), [&, this](const QString &t) {
            const bool ok = SendControl(target(), t);
            if (++calls == 2)
                cancel = true; // Esc during the second pass
            return ok;
        }, cancel);
        QCOMPARE(sent, 2);
        QCOMPARE(controlRecords().size() - before, 2);
    }

private:
    GatewayTarget target() const { return GatewayTarget{m_sim.address(), AccessData{{}, {}, QString::number(m_sim.httpPort())}}; }
    QList<QJsonObject> controlRecords() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : m_sim.records(QStringLiteral("http")))
            if (r[QStringLiteral("path")] == QStringLiteral("/control"))
                out << r;
        return out;
    }

    QTemporaryDir m_dir;
    GatewaySim m_sim;
};

QTEST_GUILESS_MAIN(TestTeachInGateway)
#include "test_teachin_gateway.moc"
