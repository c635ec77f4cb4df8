#include <QtTest>

#include "model/Configuration.h"
#include "model/SceneOps.h"
#include "model/ActuatorOps.h"

class TestModel : public QObject
{
    Q_OBJECT
private slots:
    void newConfiguration();
};

void TestModel::newConfiguration()
{
    Configuration cfg;
    cfg.shortPressScene = 5;
    cfg.markers[3].markerName = QStringLiteral("x");
    cfg.MarkChanged();
    cfg.resetToNew();
    QCOMPARE(cfg.scenes.childCount(), 1);
    QCOMPARE(cfg.scenes.child(0)->data.kind, quint8(nkManual));
    QCOMPARE(cfg.scenes.child(0)->data.sceneNumber, quint8(1));
    QVERIFY(cfg.scenes.child(0)->data.active);
    QCOMPARE(cfg.scenes.child(0)->state.checkState, csChecked);
    QCOMPARE(cfg.actuators.childCount(), 1);
    QVERIFY(cfg.actuators.child(0)->data.isZone());
    QCOMPARE(cfg.actuators.child(0)->data.Index, 1);
    QCOMPARE(cfg.actuators.child(0)->data.Name, QStringLiteral("%zone%1"));
    QCOMPARE(cfg.shortPressScene, 0);
    QVERIFY(cfg.markers[3].markerName.isEmpty());
    QCOMPARE(cfg.markers[63].markerOnColor, 7763711);
    QVERIFY(!cfg.isChanged());
}

QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
