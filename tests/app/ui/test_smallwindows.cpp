/*
 * Tests four small windows without the rest of the program: the system information, the log, the
 * access data and the port. They are driven through their child widgets, and the results are read
 * back from the clipboard, the message history or CurrentAccess. Message boxes do not block,
 * because closeNextModal() queues the answer beforehand and lastMessage() then returns the text
 * that was shown.
 */
#include "base/AppPaths.h"
#include "base/Messages.h"
#include "app/ui/TForm16.h"
#include "app/ui/TForm17.h"
#include "app/ui/TForm19.h"
#include "app/ui/TForm2.h"
#include "link/AccessData.h"
#include "link/LinkLog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <thread>

class TestSmallWindows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // The next message is answered through the message seam; its text is kept.
    void closeNextModal()
    {
        // The history is cleared first, so that lastMessage() can only return a text shown after
        // this call.
        Messages::clearHistory();
        Messages::setNextAnswer(Messages::Answer::Ok);
    }
    // Returns an empty string if nothing was shown. A missing message then fails the comparison,
    // where last() on an empty list would be invalid.
    QString lastMessage() const
    {
        const QList<Messages::Request> shown = Messages::history();
        return shown.isEmpty() ? QString() : shown.last().text;
    }

private slots:
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }
    // Runs before each test function and drops an answer that an earlier, perhaps failed, test
    // left in the queue.
    void init() { Messages::clearAnswers(); }

    void systemInformationCopiesMac()
    {
        TForm2 w;
        QCOMPARE(w.findChild<QLabel *>("LB_Software")->text(), QStringLiteral("9.4"));
        auto *mac = w.findChild<QLabel *>("LB_Mac");
        QCOMPARE(mac->text(), QStringLiteral("-"));
        // A known text in the clipboard makes it visible if the click copies anything, even the
        // "-".
        QApplication::clipboard()->setText(QStringLiteral("unchanged"));
        // Nothing to copy while the address is unknown.
        QTest::mouseClick(mac, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("unchanged"));
        w.setDeviceInfo(QStringLiteral("2.35"), QStringLiteral("3"), QStringLiteral("00-1A-2B-3C-4D-5E"));
        closeNextModal();
        QTest::mouseClick(mac, Qt::LeftButton);
        // The copied form differs from the one displayed: the dashes are removed and the letters
        // are in lower case.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("001a2b3c4d5e"));
        QCOMPARE(Messages::pendingAnswers(), 0);
        QCOMPARE(lastMessage(), QStringLiteral("Die MAC Adresse wurde in die Zwischenablage kopiert!"));
        QCOMPARE(w.findChild<QLabel *>("LB_Firmware")->text(), QStringLiteral("2.35"));
    }

    void logScreen()
    {
        TForm16 w;
        QVERIFY(w.minimumSize() == QSize(200, 480));
        w.show();
        // Lines from a worker thread arrive on the window's thread.
        std::thread t([] { LinkLog::append(QStringLiteral("POST /control setled=1")); });
        t.join();
        // The line has been logged once join() returns, but it reaches the widget only through the
        // event loop, so the text is polled.
        QTRY_VERIFY(w.log()->toPlainText().contains(QStringLiteral("setled=1")));
        closeNextModal();
        w.findChild<QPushButton *>("BT_Copy")->click();
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("setled=1")));
        QCOMPARE(Messages::pendingAnswers(), 0);
        QCOMPARE(lastMessage(), QStringLiteral("Das Protokoll wurde in die Zwischenablage kopiert!"));
        w.findChild<QPushButton *>("BT_Clear")->click();
        QVERIFY(w.log()->toPlainText().isEmpty());
        // Hidden: no longer a listener.
        w.hide();
        LinkLog::append(QStringLiteral("later"));
        // Gives a line still on its way the chance to arrive. Without this, the empty log would
        // prove nothing.
        QCoreApplication::processEvents();
        QVERIFY(w.log()->toPlainText().isEmpty());
    }

    void accessDataFieldsAreWhatRequestsUse()
    {
        CurrentAccess::set(AccessData{QStringLiteral("admin"), QStringLiteral("geheim"), QStringLiteral("80")});
        TForm17 access;
        access.loadFromCurrent();
        QCOMPARE(access.login()->text(), QStringLiteral("admin"));
        QCOMPARE(access.password()->echoMode(), QLineEdit::Password);
        access.password()->setText(QStringLiteral("neu"));
        // There is no OK step: typing in the field changes the shared access data at once.
        QCOMPARE(CurrentAccess::get().password, QStringLiteral("neu"));
        TForm19 port;
        port.loadFromCurrent();
        QCOMPARE(port.port()->text(), QStringLiteral("80"));
        port.port()->selectAll();
        // The selection is replaced by the "8", the "x" is refused and the "0" is added, which
        // leaves "80".
        QTest::keyClicks(port.port(), QStringLiteral("8x0"));
        QCOMPARE(port.port()->text(), QStringLiteral("80"));
        // Typed behind the "80": "8" gives 808, "0" gives 8080, and "9" is refused.
        QTest::keyClicks(port.port(), QStringLiteral("809"));
        QCOMPARE(port.port()->text(), QStringLiteral("8080")); // 80809 would exceed 65535
        QCOMPARE(CurrentAccess::get().port, QStringLiteral("8080"));
        // The access data are shared by the process, so the login used here is removed again.
        CurrentAccess::set(AccessData{});
    }
};

QTEST_MAIN(TestSmallWindows)
#include "test_smallwindows.moc"
