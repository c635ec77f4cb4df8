// harbix-cli: the program's logic for scripting and for testing from outside.
#include "cli/CliCommand.h"

#include "base/IniFile.h"
#include "base/Language.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#ifdef Q_OS_UNIX
#include <unistd.h>
#include <vector>
#else
#include <QProcess>
#endif

namespace cli {
namespace {
// The Registrar objects of the command files are built before main, in no fixed order between
// files. A static inside the function exists as soon as the first of them asks for it.
std::map<std::string, Command> &registry()
{
    static std::map<std::string, Command> commands;
    return commands;
}

// The first line of stdin (without its line end), at most 4 KiB.
bool readPasswordLine(QString *out)
{
    constexpr size_t kMax = 4096;
    std::string line;
    int c = 0;
    // End of input closes the line just as a newline does, so empty input yields an empty password
    // and true. The limit counts bytes, before the UTF-8 is decoded.
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        if (line.size() == kMax)
            return false;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    *out = QString::fromUtf8(line.data(), qsizetype(line.size()));
    return true;
}
}

// Empty optional means --password-stdin was not given, which differs from a given but empty
// password.
std::optional<QString> &passwordForThisRun()
{
    static std::optional<QString> password;
    return password;
}

// Stores no handler, so main must branch on program before it reaches run. A name registered twice
// keeps the later entry.
Forward::Forward(const char *name, const char *usage, const char *program)
{
    registry()[name] = Command{name, usage, {}, nullptr, program};
}

// A null makeApp gets the command a plain QCoreApplication from main.
Registrar::Registrar(const char *name, const char *usage, Handler run, AppFactory makeApp)
{
    registry()[name] = Command{name, usage, std::move(run), makeApp, nullptr};
}

// Adds the line end itself, unlike printOut, whose callers pass their own.
void printError(const QString &message)
{
    const QByteArray b = message.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void printOut(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Returns 2 so that a handler can return the call directly; failures after the arguments were
// accepted return 1.
int usageError(const char *usage)
{
    std::fprintf(stderr, "usage: harbix-cli %s\n", usage);
    return 2;
}

// Reports the failure itself, so a caller only has to return its exit code.
bool loadConfiguration(const QString &path, Configuration &cfg)
{
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    const LoadResult res = LoadConfiguration(path, cfg, o);
    if (!res.ok)
        printError(res.message);
    return res.ok;
}

// Looks beside the running executable, not along PATH, and needs the application object to exist
// for applicationDirPath.
int runProgram(const char *name, int argc, char **argv)
{
#ifdef Q_OS_WIN
    const QString file = QLatin1String(name) + QStringLiteral(".exe");
#else
    const QString file = QLatin1String(name);
#endif
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    if (!QFileInfo(program).isExecutable()) {
        printError(QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(program)));
        return 1;
    }
#ifdef Q_OS_UNIX
    // The process becomes the other program (which checks the arguments): same stdin,
    // stdout, stderr and exit code.
    std::fflush(stdout);
    // Text still held in the stdio buffers would be lost once execv replaces the process image.
    std::fflush(stderr);
    const QByteArray path = QFile::encodeName(program);
    // The first entry points into path, which therefore has to live until execv. execv takes
    // non-const pointers, hence the cast.
    std::vector<char *> args{const_cast<char *>(path.constData())};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    // execv finds the end of the list by this null pointer.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    // Reached only when execv failed, since on success it does not return.
    printError(QStringLiteral("%1 could not be started").arg(QDir::toNativeSeparators(program)));
    return 1;
#else
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    p.start(program, args);
    // -1 waits without a time limit; the default of 30 seconds would cut off a long command.
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) {
        printError(QStringLiteral("%1 could not be started").arg(QDir::toNativeSeparators(program)));
        return 1;
    }
    // The exit code means nothing after a crash, so that case becomes 1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
#endif
}

} // namespace cli

int main(int argc, char **argv)
{
    // The command decides the application class, so it is looked up before one exists.
    auto &reg = cli::registry();
    // Without a command name the search is skipped and reg.end() leads to the usage list.
    const auto found = argc > 1 ? reg.find(argv[1]) : reg.end();
    std::unique_ptr<QCoreApplication> app;
    if (found != reg.end() && found->second.makeApp)
        app = found->second.makeApp(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Forwarding comes before the password is read, so that line is still on stdin for the other
    // program.
    if (found != reg.end() && found->second.program)
        return cli::runProgram(found->second.program, argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harbix"));
    // The program's language: the stored choice, else the system's.
    Language::instance().initialize(IniFile::harbix());
    QStringList args = QCoreApplication::arguments().mid(1);
    if (found == reg.end()) {
        std::fprintf(stderr, "usage: harbix-cli COMMAND ARGS\n");
        for (const auto &[name, c] : reg)
            std::fprintf(stderr, "  harbix-cli %s\n", c.usage);
        return 2;
    }
    const cli::Command &c = found->second;
    // The program name went with mid(1), this drops the command name: "send HOST TEXT" leaves two
    // entries, the count the handler checks.
    args.removeFirst();
    // Removed wherever it stands and however often, so handlers count only their own arguments.
    if (args.removeAll(QStringLiteral("--password-stdin")) > 0) {
        QString password;
        if (!cli::readPasswordLine(&password)) {
            cli::printError(QStringLiteral("--password-stdin: the first line of stdin is longer than 4096 bytes"));
            return 2;
        }
        cli::passwordForThisRun() = password;
    }
    return c.run(args);
}
