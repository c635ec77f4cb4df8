/*
 * Drives the message functions without a user, by queueing answers beforehand or by installing a
 * presenter that plays the user. A queued answer is used first, then the presenter is asked; with
 * neither, the text goes to the fallback sink and a question counts as cancelled. The presenter
 * and sink are lambdas that record into members of the test object, so a test can count what
 * reached them. Queue, history, presenter and sink are shared by all callers of Messages, so each
 * test relies on init() having reset them.
 */
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/ShowMessages.h"

#include <QTemporaryDir>
#include <QtTest>

#include <thread>

// The message seam: queued answers, the presenter, the fallback sink and silenced messages.
class TestMessages : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QList<Messages::Request> m_presented;
    QStringList m_fallback;

private slots:
    // Runs once before all tests, so the settings folder is already the temporary one when a test
    // opens the program's ini file.
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }
    // Runs before every test. Answers or history left by the previous one would spoil exact counts
    // such as the 50 entries expected after the thread test.
    void init()
    {
        Messages::clearAnswers();
        Messages::clearHistory();
        Messages::setPresenter({});
        m_presented.clear();
        m_fallback.clear();
        Messages::setFallbackSink([this](const QString &text) { m_fallback << text; });
    }
    // The installed lambdas capture this, so they are taken out after each test and cannot be
    // called once the test object is gone.
    void cleanup()
    {
        Messages::setPresenter({});
        Messages::setFallbackSink({});
    }

    void queuedAnswersAreTakenInOrderAndNothingIsShown()
    {
        Messages::setPresenter([this](const Messages::Request &r) {
            m_presented << r;
            return Messages::Answer::Cancel;
        });
        Messages::setNextAnswer(Messages::Answer::Ok);
        Messages::setNextAnswer(Messages::Answer::No);
        Messages::setNextAnswer(Messages::Answer::Yes);
        QCOMPARE(Messages::pendingAnswers(), 3);

        // The queue is used from the front: Ok makes AskOkCancel true, No comes back from
        // AskYesNoCancel, and the plain message box uses up Yes although it asks nothing.
        QVERIFY(Base::AskOkCancel(QStringLiteral("Möchten Sie wirklich aktualisieren?")));
        QCOMPARE(Base::AskYesNoCancel(QStringLiteral("Speichern?")), Messages::Answer::No);
        ShowMessageBox(QStringLiteral("Die Daten wurden erfolgreich übertragen!"), ShowMessages::TransferSucceeded);
        QCOMPARE(Messages::pendingAnswers(), 0);
        QVERIFY(m_presented.isEmpty());

        // The queue is empty: the presenter answers again.
        QVERIFY(!Base::AskOkCancel(QStringLiteral("Noch einmal?")));
        QCOMPARE(m_presented.size(), 1);
        QCOMPARE(m_presented[0].buttons, unsigned(Messages::OkButton | Messages::CancelButton));
        QCOMPARE(m_presented[0].kind, Messages::Kind::Question);

        // History also records messages answered from the queue: three of those plus the one that
        // reached the presenter make 4.
        const QList<Messages::Request> h = Messages::history();
        QCOMPARE(h.size(), 4);
        QCOMPARE(h[0].text, QStringLiteral("Möchten Sie wirklich aktualisieren?"));
        QCOMPARE(h[1].buttons, unsigned(Messages::YesButton | Messages::NoButton | Messages::CancelButton));
        QCOMPARE(h[2].number, ShowMessages::TransferSucceeded);
        QCOMPARE(h[3].text, QStringLiteral("Noch einmal?"));
    }

    void withoutPresenterTextsGoToTheSinkAndQuestionsAreCancelled()
    {
        ShowMessageBox(QStringLiteral("Der Speicher ist voll!"));
        Base::ShowTranslatedMessage(QStringLiteral("Connection failed (127.0.0.2)"));
        QVERIFY(!Base::AskOkCancel(QStringLiteral("Es ist ein Firmware Update erforderlich. Möchten Sie fortfahren?")));
        QCOMPARE(Base::AskYesNoCancel(QStringLiteral("Speichern?")), Messages::Answer::Cancel);
        QCOMPARE(m_fallback.size(), 4);
        QCOMPARE(m_fallback[0], QStringLiteral("Der Speicher ist voll!"));
        QCOMPARE(m_fallback[1], QStringLiteral("Connection failed (127.0.0.2)"));
        QVERIFY(Messages::history().at(1).translated);
    }

    void silencedMessageIsNeitherShownNorTakesAQueuedAnswer()
    {
        IniFile ini = IniFile::harbix();
        QVERIFY(ShowMessages::suppress(ini, ShowMessages::SenderAlreadyUsed));
        Messages::setPresenter([this](const Messages::Request &r) {
            m_presented << r;
            return Messages::Answer::Ok;
        });
        Messages::setNextAnswer(Messages::Answer::Ok);
        ShowMessageBox(QStringLiteral("Dieser Sender wird in der Konfiguration bereits benutzt!"),
                       ShowMessages::SenderAlreadyUsed);
        QVERIFY(m_presented.isEmpty());
        // The queued Ok is still there. If a silenced message used it up, the next real question
        // would get the wrong answer.
        QCOMPARE(Messages::pendingAnswers(), 1);
        // An unnumbered message is always shown.
        Messages::clearAnswers();
        ShowMessageBox(QStringLiteral("Der Speicher ist voll!"));
        QCOMPARE(m_presented.size(), 1);
        QVERIFY(ShowMessages::showAllAgain(ini));
    }

    void timedMessageCarriesItsTimeout()
    {
        Messages::setPresenter([this](const Messages::Request &r) {
            m_presented << r;
            return Messages::Answer::Ok;
        });
        ShowMessageBoxTimed(QStringLiteral("Bitte aktivieren Sie nun den Lernmodus am Aktor!"));
        QCOMPARE(m_presented.size(), 1);
        // The call names no duration, so 3000 ms is the default that the request must carry.
        QCOMPARE(m_presented[0].timeoutMs, 3000);
    }

    void answersFromWorkerThreads()
    {
        // Odd i gives Ok and even i Cancel, so 50 entries hold 25 of each, matching 5 threads with
        // 10 questions each. Which thread gets which answer is open; only the totals are fixed.
        for (int i = 0; i < 50; ++i)
            Messages::setNextAnswer(i % 2 ? Messages::Answer::Ok : Messages::Answer::Cancel);
        std::atomic<int> ok{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 5; ++t)
            threads.emplace_back([&ok] {
                for (int i = 0; i < 10; ++i)
                    if (Base::AskOkCancel(QStringLiteral("?")))
                        ++ok;
            });
        // All threads must be joined before ok is read or goes out of scope, since they hold a
        // reference to it.
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(ok.load(), 25);
        QCOMPARE(Messages::pendingAnswers(), 0);
        QCOMPARE(Messages::history().size(), 50);
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
