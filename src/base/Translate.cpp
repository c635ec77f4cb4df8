/*
 * Looks up German texts in the current language table and, when the log folder is set, records
 * each lookup first. The log is shared by all threads under one mutex.
 */
#include "base/Translate.h"

#include "base/LanguageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

struct TextLog
{
    QMutex mutex;
    QFile file;
    QSet<QString> seen;
    bool opened = false;
};

TextLog &textLog()
{
    // Never deleted, so texts looked up while static objects are being destroyed still find a
    // valid log.
    static TextLog *log = new TextLog;
    return *log;
}

} // namespace

QString Translate(const QString &german)
{
    Base::RecordTranslatedText(german, false);
    const auto table = Base::currentLanguageTable();
    return table ? table->translate(german) : german;
}

void Base::RecordTranslatedText(const QString &german, bool windowText)
{
    // Read once per process; later changes of the variable have no effect.
    static const QString folder = qEnvironmentVariable("HARBIX_TRANSLATION_LOG");
    if (folder.isEmpty() || german.trimmed().isEmpty())
        return;
    TextLog &log = textLog();
    QMutexLocker lock(&log.mutex);
    QString line = german;
    // Backslashes go first, otherwise the ones added for line breaks and tabs would be doubled as
    // well.
    line.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
    // The language in use when the text was looked up ("Deutsch" without a table).
    const auto table = Base::currentLanguageTable();
    line.prepend((windowText ? QStringLiteral("W\t") : QStringLiteral("T\t"))
                 + (table ? table->name() : QStringLiteral("Deutsch")) + QLatin1Char('\t'));
    // The kind and the language belong to the compared line, so the same text is logged again
    // after a language change.
    if (log.seen.contains(line))
        return;
    log.seen.insert(line);
    if (!log.opened) {
        // Set before the attempt, so a failed open is not retried and later lines are dropped at
        // the isOpen check.
        log.opened = true;
        // The file holds the latest run of this program only.
        QDir().mkpath(folder);
        const QString name = QCoreApplication::instance()
                                 ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                 : QString();
        log.file.setFileName(QDir(folder).filePath((name.isEmpty() ? QStringLiteral("program") : name) + QStringLiteral(".txt")));
        if (!log.file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Append))
            return;
    }
    if (log.file.isOpen()) {
        log.file.write(line.toUtf8() + '\n');
        log.file.flush();
    }
}
