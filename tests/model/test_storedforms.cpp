// The stored forms of a version 91 file written elsewhere: what is found where loading
// changed the file's bytes, and that saving with them gives those bytes back.
#include "test_configfile_fixtures.h"

#include "model/ConfigFile.h"
#include "model/DemoSample.h"
#include "model/Configuration.h"
#include "model/StoredForms.h"

#include <QtTest>

namespace {

// A version 91 file of one manual scene with the given caption bytes, and a registry.
QByteArray sceneFile(const QByteArray &caption, const QByteArray &registry)
{
    fx::Scene91 s;
    s.kind = 0; s.text = "Abend"; s.sceneNumber = 1; s.active = true;
    fx::NodeSpec n;
    n.user = s.bytes();
    n.caption = caption;
    n.height = 24;
    n.checkType = 2;
    n.checkState = 2;
    fx::Bytes f;
    f.raw(fx::header(91)).raw(fx::tree({fx::node(n)})).raw(registry).raw(fx::tail91("13.4", "52.5", 0, false, "A.hbc"));
    return f;
}

} // namespace

class TestStoredForms : public QObject
{
    Q_OBJECT
private slots:
    void forms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("sceneForms");
        QTest::addColumn<int>("actuatorForms");
        QTest::addColumn<bool>("comesBack");

        Configuration sample;
        Model::BuildSampleConfiguration(sample);
        sample.fileName = QStringLiteral("Haus.hbc");
        QTest::newRow("written by this program") << Model::SaveConfigurationToBytes(sample) << 0 << 0 << true;
        QTest::newRow("version 91 fixture") << QByteArray(fx::version91File()) << 5 << 2 << true;
        QTest::newRow("another writer") << QByteArray(fx::foreignVersion91File()) << 4 << 2 << true;
        // A lone surrogate is no text JSON carries: the chunk is kept as it is.
        QTest::newRow("caption with a lone surrogate")
            << sceneFile(QByteArray("\x00\xD8", 2), fx::emptyTree()) << 1 << 0 << true;
        // An actuator at the top of the registry is moved into a new zone by loading: the
        // registry's nodes no longer match the file's, so none gets a stored form.
        QTest::newRow("registry reshaped by loading")
            << sceneFile(QByteArray("x\0", 2), fx::tree({fx::node(fx::actuator91(3, 0, 3, "Lampe"))})) << 1 << 0 << false;
    }

    void forms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, sceneForms);
        QFETCH(int, actuatorForms);
        QFETCH(bool, comesBack);
        Configuration cfg;
        LoadOptions o;
        o.silent = true;
        o.makeBackup = false;
        QVERIFY(Model::LoadConfigurationFromBytes(bytes, cfg, o).ok);
        cfg.fileName = cfg.configName;
        const StoredForms forms = Model::ReadStoredForms(bytes, QStringLiteral("a.hbc"), cfg);
        QCOMPARE(forms.scenes.size(), sceneForms);
        QCOMPARE(forms.actuators.size(), actuatorForms);
        QCOMPARE(Model::SaveConfigurationToBytes(cfg, forms) == bytes, comesBack);
        // A caption goes into JSON as text only when it is whole UTF-16; every stored chunk
        // is whole.
        for (const StoredNodeForm &f : forms.scenes) {
            QVERIFY(!f.caption || f.caption->isValidUtf16());
            for (const QByteArray &c : f.chunks)
                QVERIFY(Model::IsWholeChunk(c));
        }
        // Without forms the program writes its own form, as saving always does.
        QVERIFY(Model::SaveConfigurationToBytes(cfg, StoredForms()) == Model::SaveConfigurationToBytes(cfg));
        // The older program's files are not read for stored forms.
        QVERIFY(Model::ReadStoredForms(bytes, QStringLiteral("a.CBL"), cfg).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStoredForms)
#include "test_storedforms.moc"
