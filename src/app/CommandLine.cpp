#include "app/CommandLine.h"

#include <QFileInfo>

namespace {
const QString kMinimize = QStringLiteral("/minimize");
const QString kRequest = QStringLiteral("/request:");
}

CommandLine::CommandLine(QStringList arguments) : m_arguments(std::move(arguments)) {}

QString CommandLine::text() const
{
    // Joined without added quotes: a request argument with blanks ends exactly where the
    // user's text ends (no stray closing quotation mark is sent to the gateway).
    return m_arguments.join(QLatin1Char(' '));
}

QString CommandLine::firstArgument() const
{
    return m_arguments.size() > 1 ? m_arguments.at(1) : QString();
}

bool CommandLine::firstArgumentStartsHidden() const
{
    return firstArgument().contains(kMinimize, Qt::CaseInsensitive);
}

bool CommandLine::firstArgumentIsRequest() const
{
    return firstArgument().contains(kRequest, Qt::CaseInsensitive);
}

bool CommandLine::containsMinimize() const
{
    // The program path is part of the text, but only the arguments can carry the switch.
    return m_arguments.mid(1).join(QLatin1Char(' ')).contains(kMinimize, Qt::CaseInsensitive);
}

std::optional<QString> CommandLine::requestIn(const QString &commandLineText)
{
    const qsizetype at = commandLineText.indexOf(kRequest, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return commandLineText.mid(at + kRequest.size());
}

std::optional<QString> CommandLine::request() const
{
    return requestIn(m_arguments.mid(1).join(QLatin1Char(' ')));
}

CommandLine::FileKind CommandLine::fileKind() const
{
    const QString first = firstArgument();
    if (first.isEmpty())
        return FileKind::None;
    const QFileInfo info(first);
    if (!info.isFile())
        return FileKind::None;
    return info.suffix().compare(QLatin1String("hbc"), Qt::CaseInsensitive) == 0 ? FileKind::Configuration
                                                                                  : FileKind::ZoneFile;
}
