#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/ShowMessages.h"
#include "app/ui/TForm1.h"
#include "app/ui/TForm12.h"
#include "base/CredentialStore.h"
#include "model/Configuration.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestMessageBox : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MemoryCredentialStore m_store;
    TForm12 *m_box = nullptr;
    int m_seen = 0;
    bool m_checkVisible = false;
    QString m_text;

    // While the box is open: note what it shows, optionally tick the check box, press OK.
    void answerNextBox(bool tick)
    {
        QTimer::singleShot(0, this, [this, tick] {
            QWidget *w = QApplication::activeModalWidget();
            QVERIFY(w == m_box);
            ++m_seen;
            m_checkVisible = m_box->dontShowAgain()->isVisibleTo(m_box);
            m_text = m_box->textLabel()->text();
            if (tick)
                m_box->dontShowAgain()->setChecked(true);
            m_box->findChild<QPushButton *>(QStringLiteral("BT_OK"))->click();
        });
    }

private slots:
    void initTestCase()
    {
        AppPaths::setSettingsFolderForTesting(m_dir.path());
        CredentialStore::setInstanceForTesting(&m_store);
        m_box = new TForm12;
        TForm12::setInstance(m_box);
        TForm12::installPresenter();
    }
    void cleanupTestCase() { delete m_box; }
    void init()
    {
        m_seen = 0;
        QFile::remove(AppPaths::inSettings(QStringLiteral("Harbix.ini")));
    }

    void silencedMessageStaysSilent()
    {
        answerNextBox(true);
        ShowMessageBox(QStringLiteral("Dieser Sender wird in der Konfiguration bereits benutzt!"), ShowMessages::SenderAlreadyUsed);
        QCOMPARE(m_seen, 1);
        QVERIFY(m_checkVisible);
        QVERIFY(ShowMessages::isSuppressed(IniFile::harbix(), 5));
        // A later run reads the same file: not shown again.
        TForm12 other;
        QVERIFY(!other.showMessage(QStringLiteral("Dieser Sender wird in der Konfiguration bereits benutzt!"), 5));
        QCOMPARE(m_seen, 1);
        // Other numbers are still shown.
        answerNextBox(false);
        ShowMessageBox(QStringLiteral("Bitte aktivieren Sie nun den Lernmodus am Aktor!"), ShowMessages::ActivateLearnMode);
        QCOMPARE(m_seen, 2);
        QVERIFY(!ShowMessages::isSuppressed(IniFile::harbix(), 3));
    }

    void numberZeroAlwaysShown()
    {
        for (int i = 0; i < 2; ++i) {
            answerNextBox(true);
            ShowMemoryFull();
        }
        QCOMPARE(m_seen, 2);
        QVERIFY(!m_checkVisible);
        QCOMPARE(m_text, QStringLiteral("Der Speicher ist voll!"));
        QVERIFY(ShowMessages::suppressed(IniFile::harbix()).isEmpty());
    }

    void textIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("checkBox");
        QTest::newRow("English") << "English" << "Please activate the learning mode on the actuator now!"
                                 << "Do not show this message again";
        QTest::newRow("Nederlands") << "Nederlands" << "Activeer nu de leermodus op de actor!"
                                    << "Dit bericht niet meer tonen";
    }
    void textIsTranslated()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, checkBox);
        Language::instance().setFilePathForTesting(
            qEnvironmentVariable("HARBIX_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/data/Language.ini"));
        // The language menu of the main window translates its message box with the rest.
        Configuration cfg;
        auto form = std::make_unique<TForm1>(cfg);
        TForm12 *const own = m_box;
        m_box = form->messageBox();
        const auto restore = qScopeGuard([&] {
            if (form)
                form->findChild<QAction *>(QStringLiteral("MI_Lang_Deutsch"))->trigger();
            form.reset();
            m_box = own;
            TForm12::setInstance(m_box);
            TForm12::installPresenter();
        });
        QAction *item = form->findChild<QAction *>(QStringLiteral("MI_Lang_") + language);
        QVERIFY(item);
        item->trigger();
        QCOMPARE(Language::instance().current(), language);
        QCOMPARE(m_box->dontShowAgain()->text(), checkBox);
        QString caption;
        QTimer::singleShot(0, this, [&] { caption = m_box->dontShowAgain()->text(); });
        answerNextBox(false);
        ShowMessageBox(QStringLiteral("Bitte aktivieren Sie nun den Lernmodus am Aktor!"), ShowMessages::ActivateLearnMode);
        QCOMPARE(m_seen, 1);
        QCOMPARE(m_text, text);
        QVERIFY(m_checkVisible);
        QCOMPARE(caption, checkBox);
        // Back to German: the box's own texts return.
        form->findChild<QAction *>(QStringLiteral("MI_Lang_Deutsch"))->trigger();
        QCOMPARE(m_box->dontShowAgain()->text(), QStringLiteral("Meldung nicht mehr anzeigen"));
        answerNextBox(false);
        ShowMemoryFull();
        QCOMPARE(m_text, QStringLiteral("Der Speicher ist voll!"));
    }

    void timedBoxClosesItself()
    {
        // The box must be up, modal, with the text, while the time runs; it closes by
        // itself after three seconds. The lower bound holds on any load (the timer is
        // precise and never fires early); the upper bound only catches a box that stays.
        bool upDuringWait = false;
        QTimer::singleShot(200, this, [&] {
            upDuringWait = QApplication::activeModalWidget() == m_box && m_box->isVisible()
                           && m_box->textLabel()->text() == QStringLiteral("Bitte aktivieren Sie nun den Lernmodus am Aktor!");
        });
        QElapsedTimer t;
        t.start();
        ShowMessageBoxTimed(QStringLiteral("Bitte aktivieren Sie nun den Lernmodus am Aktor!"));
        const qint64 ms = t.elapsed();
        QVERIFY(upDuringWait);
        QVERIFY2(ms >= 3000, qPrintable(QString::number(ms)));
        QVERIFY2(ms < 20000, qPrintable(QString::number(ms)));
        QVERIFY(!m_box->isVisible());
    }

    void timedBoxClosedEarlyLeavesNoTimer()
    {
        // OK before the three seconds: the pending close must not hit the next box.
        answerNextBox(false);
        ShowMessageBoxTimed(QStringLiteral("Bitte aktivieren Sie nun den Lernmodus am Aktor!"));
        QCOMPARE(m_seen, 1);
        const auto timers = m_box->findChildren<QTimer *>();
        QVERIFY(!timers.isEmpty());
        for (const QTimer *timer : timers)
            QVERIFY(!timer->isActive());
    }
};

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"
