// harbix-cli print: handed over to harbix-cli-print beside this executable, so that only
// printing loads Qt Gui and its libraries (each start of the other commands pays for every
// library the executable links).
#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <unistd.h>
#include <vector>
#else
#include <QProcess>
#endif

namespace {

int print(const QStringList &args)
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("harbix-cli-print.exe");
#else
    const QString name = QStringLiteral("harbix-cli-print");
#endif
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (!QFileInfo(program).isExecutable()) {
        cli::printError(QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(program)));
        return 1;
    }
    const QStringList forwarded = QStringList{QStringLiteral("print")} + args;
#ifdef Q_OS_UNIX
    // The process becomes the printer (which checks the arguments): same stdin, stdout,
    // stderr and exit code.
    std::fflush(stdout);
    std::fflush(stderr);
    QList<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString &a : forwarded)
        bytes.append(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    cli::printError(QStringLiteral("%1 could not be started").arg(QDir::toNativeSeparators(program)));
    return 1;
#else
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    p.start(program, forwarded);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) {
        cli::printError(QStringLiteral("%1 could not be started").arg(QDir::toNativeSeparators(program)));
        return 1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
#endif
}

cli::Registrar reg("print", "print FILE OUT.pdf", print);

} // namespace
