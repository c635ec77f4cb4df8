/*
 * Checks how passwords move from an ini file into a credential store. A test writes an ini file,
 * runs the migration of Secrets against a chosen store, and then compares three things: the
 * reported result, the content of the store and the bytes left in the file. The rule behind them
 * is that a secret leaves the file only after a store that keeps its content has accepted it. Two
 * tests replace the program-wide store with a local one and have to put it back before that local
 * object ends.
 */
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Secrets.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A platform store that refuses everything (locked keyring, denied access).
class RefusingStore : public CredentialStore
{
public:
    bool write(const QString &, const QString &) override { return false; }
    std::optional<QString> read(const QString &) const override { return std::nullopt; }
    bool remove(const QString &) override { return false; }
    // Claims to be persistent, so the migration really attempts the write and meets the refusal,
    // instead of stopping early as it does for a store that forgets.
    bool persistent() const override { return true; }
};
} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Counts the files made so far: c1.ini, c2.ini and so on. A data row therefore never sees what
    // an earlier row left behind.
    int m_n = 0;
    IniFile iniWith(const QByteArray &content)
    {
        const QString p = m_dir.filePath(QStringLiteral("c%1.ini").arg(++m_n));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return IniFile(p);
    }
    // Reads the raw bytes past IniFile, so line ends, order and spelling are compared too. A file
    // that cannot be opened gives an empty array.
    static QByteArray fileBytes(const IniFile &ini)
    {
        QFile f(ini.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void environmentChoosesMemoryStore()
    {
        // ctest sets HARBIX_CREDENTIAL_STORE=memory: no platform keyring is touched, and
        // the store says that it keeps nothing beyond the run.
        QCOMPARE(qEnvironmentVariable("HARBIX_CREDENTIAL_STORE"), QString("memory"));
        CredentialStore &store = CredentialStore::instance();
        // The pointer form of dynamic_cast gives null for another type, so a wrong store shows up
        // as a failed check and not as an exception.
        QVERIFY(dynamic_cast<MemoryCredentialStore *>(&store));
        QVERIFY(!store.persistent());
        QVERIFY(store.write("k", "v"));
        QCOMPARE(store.read("k"), std::optional<QString>("v"));
        QVERIFY(store.remove("k"));
        QCOMPARE(store.read("k"), std::nullopt);

        MemoryCredentialStore mine;
        // The store is handed over as a plain pointer to a local object. The null passed below
        // ends that use before the object is destroyed.
        CredentialStore::setInstanceForTesting(&mine);
        QCOMPARE(&CredentialStore::instance(), &mine);
        CredentialStore::setInstanceForTesting(nullptr);
    }

    void migratesOldForms_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<QString>("secret");
        // The bytes are Windows-1252 before they are encoded, so E4 has to come out as ä. The
        // literal is split because the digits 123 would otherwise be read as part of the hex
        // escape.
        QTest::newRow("Base64 passphrase") << QByteArray("[Wifi]\r\nPassphrase Sec=") + QByteArray("geheim\xE4" "123").toBase64() + "\r\n"
                                           << Secrets::kWifiPassphrase << QString::fromUtf16(u"geheimä123");
        QTest::newRow("plain passphrase") << QByteArray("[Wifi]\r\nPassphrase=klartext9\r\n") << Secrets::kWifiPassphrase
                                          << "klartext9";
        // bmV1 is Base64 for "neu". The plain value "alt" loses but is deleted as well, and the
        // secret is still reported as moved only once.
        QTest::newRow("Base64 wins over plain") << QByteArray("[Wifi]\r\nPassphrase=alt\r\nPassphrase Sec=bmV1\r\n")
                                                << Secrets::kWifiPassphrase << "neu";
        QTest::newRow("login password") << QByteArray("[Wifi]\r\nLogin Pass=pw1\r\n") << Secrets::kLoginPass << "pw1";
        QTest::newRow("cloud password") << QByteArray("[Cloud]\r\nPassword=cloudpw\r\n") << Secrets::kCloudPassword
                                        << "cloudpw";
        QTest::newRow("logging password") << QByteArray("[Wifi]\r\nLogging Password=lp\r\n") << Secrets::kLoggingPassword
                                          << "lp";
    }
    void migratesOldForms()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, storeName);
        QFETCH(QString, secret);
        // The extra section is there to show that lines without secrets survive the rewrite
        // unchanged.
        IniFile ini = iniWith(file + "[Config]\r\nTheme=2\r\n");
        // With true the memory store counts as one that keeps its content, which the migration
        // requires before it takes anything out of the file.
        MemoryCredentialStore store(true);
        const auto result = Secrets::migrateFromSettings(ini, store);
        // The result lists names used in the store, not keys of the ini file; two old forms of one
        // secret share one name.
        QCOMPARE(result.moved, QStringList{storeName});
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(store.read(storeName), std::optional<QString>(secret));
        // Every secret key is gone from the file, the rest is untouched.
        const QByteArray after = fileBytes(ini);
        QVERIFY2(!after.contains("Pass") && !after.contains("Password"), after.constData());
        QVERIFY(after.contains("[Config]\r\nTheme=2\r\n"));
        // Running again moves nothing and keeps the stored secret.
        QVERIFY(Secrets::migrateFromSettings(ini, store).moved.isEmpty());
        QCOMPARE(store.read(storeName), std::optional<QString>(secret));
    }

    void allSecretsAtOnceOtherKeysStay()
    {
        IniFile ini = iniWith("[Wifi]\r\nSSID=home\r\nPassphrase Sec=YWJjZGVmZ2g=\r\nLogin Name=admin\r\nLogin Pass=x\r\n"
                              "Logging Password=\r\n[Cloud]\r\nLogin=user1234\r\nPassword=y\r\n");
        MemoryCredentialStore store(true);
        const auto result = Secrets::migrateFromSettings(ini, store);
        // Passphrase, login password and cloud password are moved. The empty logging password has
        // nothing to store, so its line is deleted without being counted.
        QCOMPARE(result.moved.size(), 3);
        QCOMPARE(store.read(Secrets::kWifiPassphrase), std::optional<QString>("abcdefgh"));
        QCOMPARE(store.read(Secrets::kLoggingPassword), std::nullopt); // empty value: only deleted
        QCOMPARE(fileBytes(ini), QByteArray("[Wifi]\r\nSSID=home\r\nLogin Name=admin\r\n[Cloud]\r\nLogin=user1234\r\n"));
    }

    void refusedSecretStaysInFile()
    {
        const QByteArray content = "[Wifi]\r\nLogin Pass=keepme\r\n";
        IniFile ini = iniWith(content);
        RefusingStore store;
        const auto result = Secrets::migrateFromSettings(ini, store);
        // A refused write is reported under the store name, and the file has to stay identical to
        // the byte, because it still holds the only copy.
        QCOMPARE(result.failed, QStringList{Secrets::kLoginPass});
        QVERIFY(result.moved.isEmpty());
        QCOMPARE(fileBytes(ini), content); // not lost
    }

    // Without a platform keyring the store accepts and forgets: nothing may be moved into
    // it. The file keeps every secret; the store holds them for this run only, and the
    // user is told once that they are not kept securely.
    void forgetfulStoreMovesNothing()
    {
        const QByteArray content = "[Wifi]\r\nLogin Pass=pw1\r\nPassphrase Sec=" + QByteArray("wlan").toBase64()
            + "\r\n[Cloud]\r\nPassword=cloudpw\r\n";
        IniFile ini = iniWith(content);
        MemoryCredentialStore store;
        QVERIFY(store.write("probe", "accepted")); // it accepts...
        QVERIFY(!store.persistent());               // ...but keeps nothing
        const auto result = Secrets::migrateFromSettings(ini, store);
        QVERIFY(result.storeUnavailable);
        QVERIFY(result.moved.isEmpty());
        // The order is that of the migration and not of the file, where Login Pass comes before
        // Passphrase Sec.
        QCOMPARE(result.kept, (QStringList{Secrets::kWifiPassphrase, Secrets::kLoginPass, Secrets::kCloudPassword}));
        QCOMPARE(fileBytes(ini), content);
        // The rest of the run can read secrets from the store as usual, with the Base64 form
        // already decoded.
        QCOMPARE(store.read(Secrets::kLoginPass), std::optional<QString>("pw1"));
        QCOMPARE(store.read(Secrets::kWifiPassphrase), std::optional<QString>("wlan"));

        const QByteArray chosen = qgetenv("HARBIX_CREDENTIAL_STORE");
        qunsetenv("HARBIX_CREDENTIAL_STORE");
        // The notice is tested without the variable that selects the memory store. The guard puts
        // the value back on every way out, including the early return of a failed check, because
        // the variable belongs to the whole process.
        const auto restore = qScopeGuard([chosen] { qputenv("HARBIX_CREDENTIAL_STORE", chosen); });
        MemoryCredentialStore keyring(true);
        // Asking with a persistent store gives no notice and does not use it up: the next call,
        // with the forgetful store, still returns true.
        QVERIFY(!Secrets::takeUnavailableNotice(ini, keyring));
        QVERIFY(Secrets::takeUnavailableNotice(ini, store));
        QVERIFY(!Secrets::takeUnavailableNotice(ini, store)); // once
        QVERIFY(fileBytes(ini).contains("Login Pass=pw1"));
    }

    void brokenBase64IsNotStored()
    {
        IniFile ini = iniWith("[Wifi]\r\nPassphrase Sec=***\r\n");
        MemoryCredentialStore store(true);
        const auto result = Secrets::migrateFromSettings(ini, store);
        // Text that cannot be decoded counts as failed. Nothing is stored and the key stays, so
        // the user's original entry is not lost.
        QCOMPARE(result.failed, QStringList{Secrets::kWifiPassphrase});
        QCOMPARE(store.read(Secrets::kWifiPassphrase), std::nullopt);
        QVERIFY(ini.hasKey("Wifi", "Passphrase Sec"));
    }

    void migrationAtStartWorksOnHarbixIni()
    {
        // What the program runs at start: Harbix.ini of the settings folder and the
        // program's store.
        QTemporaryDir settings;
        QVERIFY(settings.isValid());
        // Has to come before IniFile::harbix(), which takes its path from the settings folder;
        // otherwise the test would work on the real settings.
        AppPaths::setSettingsFolderForTesting(settings.path());
        IniFile ini = IniFile::harbix();
        QVERIFY(ini.writeString("Wifi", "Login Name", "admin"));
        QVERIFY(ini.writeString("Wifi", "Login Pass", "start1"));
        MemoryCredentialStore store(true);
        CredentialStore::setInstanceForTesting(&store);
        // Takes no arguments: the file comes from the settings folder and the store from
        // CredentialStore::instance(), so both must be redirected before this call.
        const auto result = Secrets::migrateAtStart();
        // Put back before the comparisons, since a failing one returns at once and would leave the
        // program-wide pointer aimed at a dead local object.
        CredentialStore::setInstanceForTesting(nullptr);
        QCOMPARE(result.moved, QStringList{Secrets::kLoginPass});
        QCOMPARE(store.read(Secrets::kLoginPass), std::optional<QString>("start1"));
        QVERIFY(!IniFile::harbix().hasKey("Wifi", "Login Pass"));
        QCOMPARE(IniFile::harbix().readString("Wifi", "Login Name"), QStringLiteral("admin"));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "test_credentialstore.moc"
