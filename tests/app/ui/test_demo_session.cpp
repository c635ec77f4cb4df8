// What a person does in the demo, against the simulated gateway: a new manual scene
// through the trigger editor, an actuator command through the action editor, "Test", and
// "Übertragen"; the gateway must receive the command and then an image whose scene
// program holds the new scene.
#include "GatewaySim.h"

#include "actuators/CommandEncoding.h"
#include "base/AppPaths.h"
#include "app/CommandLine.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "app/ui/TForm1.h"
#include "editor/EditingContext.h"
#include "editor/ui/ActionEditor.h"
#include "editor/ui/SceneTreeView.h"
#include "editor/ui/TriggerEditor.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "transfer/TransferPipeline.h"
#include "transfer/ui/TransferUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

class TestDemoSession : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    MemoryCredentialStore m_store;

    template<class T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }

    static QString controlText(const QJsonObject &r)
    {
        // The form body as the gateway decodes it.
        QUrlQuery q(r.value(QStringLiteral("body")).toString());
        return q.queryItemValue(QStringLiteral("cmd"), QUrl::FullyDecoded);
    }

private slots:
    void initTestCase()
    {
        AppPaths::setSettingsFolderForTesting(m_settings.path());
        CredentialStore::setInstanceForTesting(&m_store);
        Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
        Language::instance().load(Language::german());
    }

    void buildTestAndTransfer()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Configuration cfg;
        TForm1 main(cfg);
        main.startUp(CommandLine({QStringLiteral("harbix")}));
        Model::BuildSampleConfiguration(cfg);
        cfg.clearChanged();
        main.configurationReplaced();
        CurrentAccess::set(AccessData{QString(), QString(), QString::number(sim.httpPort())});
        DeviceListModel::instance().add(sim.address(), true);
        QVERIFY(DeviceListModel::instance().selectText(sim.address()));
        // "Test" encodes for the gateway that is selected.
        QCOMPARE(main.editingContext()->selectedHost(), sim.address());
        Messages::clearHistory();

        // A new manual scene 77 through the trigger editor.
        TriggerEditor *triggers = main.triggerEditor();
        triggers->setCurrentIndex(TriggerEditor::PageButton);
        auto *number = child<QLineEdit>(main, "ED_Nummer");
        QVERIFY(number);
        number->clear();
        QTest::keyClicks(number, QStringLiteral("77"));
        const int before = cfg.scenes.childCount();
        QTest::mouseClick(child<QPushButton>(main, "BT_AddButton"), Qt::LeftButton);
        QCOMPARE(cfg.scenes.childCount(), before + 1);
        SceneNode *scene = cfg.scenes.child(cfg.scenes.childCount() - 1);
        QCOMPARE(int(scene->data.sceneNumber), 77);
        main.tree()->endDescriptionEdit();

        // The ceiling lamp (FS20) switched on under it.
        ActionEditor *actions = main.actionEditor();
        actions->setCurrentIndex(ActionEditor::PageActuators);
        auto *list = child<QComboBox>(main, "CB_Aktor");
        QVERIFY(list);
        const int row = list->findText(QStringLiteral("Deckenlampe"));
        QVERIFY(row >= 0);
        list->setCurrentIndex(row);
        const ActuatorNode *lamp = nullptr;
        for (const auto &zone : cfg.actuators.children())
            for (const auto &a : zone->children())
                if (a->data.Name == QLatin1String("Deckenlampe"))
                    lamp = a.get();
        QVERIFY(lamp);
        QCOMPARE(actions->chosenActuatorIndex(), int(lamp->data.Index));
        auto *on = child<QRadioButton>(main, "RB_FS201");
        QVERIFY(on && on->isEnabled());
        QTest::mouseClick(on, Qt::LeftButton);
        QVERIFY(on->isChecked());
        QVERIFY(main.tree()->focusedNode() == scene);
        QTest::mouseClick(actions->addButton(), Qt::LeftButton);
        QCOMPARE(scene->childCount(), 1);
        QCOMPARE(int(scene->child(0)->data.kind), 1);
        QCOMPARE(scene->child(0)->data.target, lamp->data.Index);
        QCOMPARE(int(scene->child(0)->data.command), 1);
        QVERIFY(cfg.isChanged());

        // "Test": the gateway receives the on-command of the lamp once.
        const EncoderContext ctx = Actuators::LoadEncoderContext(IniFile::harbix(), sim.address());
        const QString expected = EncodeActuator(lamp->data, ctx).at(0);
        // Pinned as well, so a fault in the encoder cannot pass here unseen.
        QCOMPARE(expected, QStringLiteral("typ,fs,did,1B1B00,acmd,1,seq,3,smk,0,1")); // marker 1 set on
        QTest::mouseClick(actions->testButton(), Qt::LeftButton);
        const QJsonObject test = sim.waitForRecord([](const QJsonObject &r) {
            return r.value(QStringLiteral("path")).toString() == QLatin1String("/control")
                   && r.value(QStringLiteral("body")).toString().startsWith(QLatin1String("cmd="));
        });
        QVERIFY2(!test.isEmpty(), sim.log().constData());
        QCOMPARE(controlText(test), expected);

        // "Übertragen": the image arrives and is accepted; its scene program runs the new
        // scene's command.
        QVERIFY(Messages::history().isEmpty()); // nothing was refused so far
        QSignalSpy done(&TransferPipelineInstance(), &TransferPipeline::finished);
        // The result message is answered from the queue; the spare answers keep an
        // unexpected box from waiting for a click (the history shows it).
        for (int i = 0; i < 3; ++i)
            Messages::setNextAnswer(Messages::Answer::Ok);
        QTest::mouseClick(main.transferButton(), Qt::LeftButton);
        QVERIFY(done.wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!Messages::history().isEmpty(), 5000);
        QStringList boxes;
        for (const Messages::Request &r : Messages::history())
            boxes << r.text;
        Messages::clearAnswers();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.last().startsWith(QStringLiteral("Die Daten wurden erfolgreich übertragen!")), qPrintable(boxes.join('|')));
        const QJsonObject upload = sim.waitForRecord([](const QJsonObject &r) {
            return r.value(QStringLiteral("path")).toString() == QLatin1String("/mpfsupload");
        });
        QVERIFY(upload.value(QStringLiteral("upload")).toObject().value(QStringLiteral("accepted")).toBool());
        QFile program(QDir(sim.filesDir()).filePath(QStringLiteral("scenes.inc")));
        QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.fileName()));
        const QString text = QString::fromLatin1(program.readAll());
        const qsizetype start = text.indexOf(QLatin1String("scn,man,77"));
        QVERIFY2(start >= 0, qPrintable(text.left(400)));
        qsizetype end = text.indexOf(QLatin1String("scn,"), start + 1);
        const QString block = text.mid(start, end < 0 ? -1 : end - start);
        // Exactly the one action: the lamp's FS20 command.
        QCOMPARE(block.count(QLatin1String("tf,a,")), 1);
        // The whole action line: FS20 "EIN" with the lamp's status marker 1, no timer.
        QCOMPARE(block.split(QStringLiteral("\r\n")).value(1),
                 QStringLiteral("tf,a,typ,fs,did,1B1B00,acmd,1,smk,0,1,del,0,seq,3"));
        cfg.clearChanged();
    }
};

QTEST_MAIN(TestDemoSession)
#include "test_demo_session.moc"
