// Every window of the program in German, English and Dutch: no label, check box, radio
// button, button, tab or combo-box entry is cut (its text's width by the widget's font
// metrics fits the room the style gives it), on every page of every page control.
//
// The windows are found by themselves: every top-level window that exists once the main
// window has started (it creates the windows that live for the whole run) is checked. A
// window made only on demand is added to onDemandWindows() below, with the call that makes
// it.
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "app/ui/ShellHooks.h"
#include "app/ui/TForm1.h"
#include "model/Configuration.h"
#include "transfer/ui/TForm24.h"
#include "transfer/ui/TForm5.h"
#include "transfer/ui/TransferUi.h"
#include "ElidedTexts.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Windows that are made when first needed, not when the main window starts.
void onDemandWindows()
{
    TransferProgressWindow();
    CloudProgressWindow();
}

// The windows to look at: every top-level widget except popups (menus, tool tips) and
// the question box the message seam builds for each question.
QList<QWidget *> programWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(w) || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup
            || w->inherits("QTipLabel") || w->inherits("QSystemTrayIconSys") || w->inherits("QFileDialog"))
            continue;
        if (w->objectName().isEmpty())
            w->setObjectName(QString::fromLatin1(w->metaObject()->className()));
        out << w;
    }
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->objectName() < b->objectName(); });
    return out;
}

} // namespace

class TestElidedTexts : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;
    MemoryCredentialStore m_store;
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<TForm1> m_form;

private slots:
    void initTestCase()
    {
        AppPaths::setSettingsFolderForTesting(m_settings.path());
        if (qEnvironmentVariableIsEmpty("HARBIX_PROGRAM_DIR"))
            AppPaths::setProgramFolderForTesting(qEnvironmentVariable("HARBIX_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/data"));
        CredentialStore::setInstanceForTesting(&m_store);
        Language::instance().setFilePathForTesting(AppPaths::inProgram(QStringLiteral("Language.ini")));
        Language::instance().load(Language::german());
        ShellHooks::setSendControl([](const QString &) { return true; });
        m_cfg = std::make_unique<Configuration>();
        m_form = std::make_unique<TForm1>(*m_cfg);
        m_form->startUp(CommandLine({QStringLiteral("harbix")}));
        onDemandWindows();
    }
    void cleanupTestCase()
    {
        if (m_form)
            m_form->chooseLanguage(Language::german());
        m_form.reset();
        m_cfg.reset();
    }

    void nothingCut_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"Deutsch", "English", "Nederlands"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void nothingCut()
    {
        QFETCH(QString, language);
        m_form->chooseLanguage(language);
        QCOMPARE(Language::instance().current(), language);
        const QList<QWidget *> windows = programWindows();
        // The main window and the windows it owns at least.
        QStringList names;
        for (QWidget *w : windows)
            names << w->objectName();
        for (const char *name : {"TForm1", "TForm2", "TForm12", "TForm13", "TForm16", "TForm17", "TForm19", "TForm20"})
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(u' ')));
        QVERIFY(windows.size() >= 10);

        QStringList cut;
        for (QWidget *w : windows) {
            const bool wasVisible = w->isVisible();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            cut << ElidedTexts::inWindow(w);
            if (!wasVisible)
                w->hide();
        }
        for (const QString &c : std::as_const(cut))
            qWarning("%s: %s", qPrintable(language), qPrintable(c));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 cut texts in %2, the first: %3").arg(cut.size()).arg(language, cut.value(0))));
    }
};

QTEST_MAIN(TestElidedTexts)
#include "test_elided_texts.moc"
