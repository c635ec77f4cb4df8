#pragma once
// What the program was started with: "/minimize", "/request:" + a control text, or a file
// path. Only the first argument decides the start mode; the whole command line text is
// searched for the switches.
#include <QString>
#include <QStringList>
#include <optional>

class CommandLine
{
public:
    CommandLine() = default;
    // arguments[0] is the program path, as QCoreApplication::arguments() gives it.
    explicit CommandLine(QStringList arguments);

    const QStringList &arguments() const { return m_arguments; }
    // The complete command line as one text: the arguments joined by blanks (program path
    // included).
    QString text() const;
    // The first argument after the program path; empty when there is none.
    QString firstArgument() const;
    bool hasArguments() const { return m_arguments.size() > 1; }

    // Start modes decided by the first argument.
    bool firstArgumentStartsHidden() const;   // contains "/minimize"
    bool firstArgumentIsRequest() const;      // contains "/request:"
    // The splash is shown unless the first argument contains "/request:" or "/minimize".
    bool showsSplash() const { return !firstArgumentStartsHidden() && !firstArgumentIsRequest(); }

    // Switches searched in the whole text.
    bool containsMinimize() const;
    // The text after the first "/request:" to the end of the command line.
    std::optional<QString> request() const;

    // The first argument when it names an existing file.
    enum class FileKind { None, Configuration, ZoneFile };
    FileKind fileKind() const;

    static std::optional<QString> requestIn(const QString &commandLineText);

private:
    QStringList m_arguments;
};
