#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/ShowMessages.h"
#include "app/ui/TForm1.h"
#include "app/ui/TForm12.h"
#include "base/CredentialStore.h"
#include "base/Messages.h"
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
    QString m_checkText;
    QString m_layoutProblem; // empty when the whole box was visible
    int m_spare = 0;         // box height beyond the text's (or the taller picture's)

    // While the box is open: note what it shows and whether all of it is visible,
    // optionally tick the check box, press OK.
    void answerNextBox(bool tick)
    {
        QTimer::singleShot(0, this, [this, tick] {
            auto *box = qobject_cast<TForm12 *>(QApplication::activeModalWidget());
            QVERIFY(box && box == TForm12::instance());
            ++m_seen;
            m_checkVisible = box->dontShowAgain()->isVisibleTo(box);
            m_text = box->textLabel()->text();
            m_checkText = box->dontShowAgain()->text();
            m_layoutProblem = layoutProblem(box);
            const QWidget *picture = box->findChild<QLabel *>(QStringLiteral("IM_Info"));
            m_spare = box->height() - std::max(box->textLabel()->height(), picture ? picture->height() : 0);
            if (tick)
                box->dontShowAgain()->setChecked(true);
            box->findChild<QPushButton *>(QStringLiteral("BT_OK"))->click();
        });
    }

    // The text label gets the height its wrapped text needs, and the label, the check box
    // and OK lie inside the box.
    static QString layoutProblem(TForm12 *box)
    {
        QCoreApplication::processEvents();
        const QLabel *label = box->textLabel();
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            return QStringLiteral("label %1 px high, the text needs %2").arg(label->height()).arg(needed);
        QList<QWidget *> parts{box->textLabel(), box->findChild<QPushButton *>(QStringLiteral("BT_OK"))};
        if (box->dontShowAgain()->isVisibleTo(box))
            parts << box->dontShowAgain();
        for (QWidget *w : parts)
            if (!box->rect().contains(w->geometry()))
                return w->objectName() + QStringLiteral(" lies outside the box");
        return {};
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
        QCOMPARE(m_checkText, checkBox);
        // The whole translated text and the check box are visible.
        QVERIFY2(m_layoutProblem.isEmpty(), qPrintable(m_layoutProblem));
        // Back to German: the box's own texts return.
        form->findChild<QAction *>(QStringLiteral("MI_Lang_Deutsch"))->trigger();
        QCOMPARE(m_box->dontShowAgain()->text(), QStringLiteral("Meldung nicht mehr anzeigen"));
        answerNextBox(false);
        ShowMemoryFull();
        QCOMPARE(m_text, QStringLiteral("Der Speicher ist voll!"));
    }

    void boxFitsEachText()
    {
        // Shown one after the other: each box is sized to its own text, not the previous one.
        const auto lines = [](int n) {
            QStringList l;
            for (int i = 1; i <= n; ++i)
                l << QStringLiteral("Zeile %1 dieser Meldung").arg(i);
            return l.join(QLatin1Char('\n'));
        };
        const QString wrapped = QStringLiteral("Die Daten wurden erfolgreich übertragen! Durch einen Klick auf den Browser "
                                               "Button kann das Webinterface direkt geöffnet werden.");
        const QList<QString> texts{lines(1), lines(3), lines(6), lines(1), wrapped, lines(6), lines(3), wrapped};
        int spare = -1;
        for (const QString &text : texts) {
            answerNextBox(false);
            m_box->showTranslated(text, 0);
            QCOMPARE(m_text, text);
            QVERIFY2(m_layoutProblem.isEmpty(), qPrintable(text + QStringLiteral(": ") + m_layoutProblem));
            // No empty space: beyond the text only the margins and the button row, the
            // same for every text (a box keeping an earlier height has more).
            QVERIFY2(m_spare < 100, qPrintable(text + QStringLiteral(": %1 px spare").arg(m_spare)));
            if (spare < 0)
                spare = m_spare;
            QVERIFY2(qAbs(m_spare - spare) <= 2, qPrintable(text + QStringLiteral(": %1 px spare, %2 before").arg(m_spare).arg(spare)));
        }
        QCOMPARE(m_seen, texts.size());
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
