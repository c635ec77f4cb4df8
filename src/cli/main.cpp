// harbix-cli: the program's logic for scripting and for testing from outside.
#include "cli/CliCommand.h"

#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "link/GatewayTarget.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <map>
#include <string>

namespace cli {
namespace {
std::map<std::string, Command> &registry()
{
    static std::map<std::string, Command> commands;
    return commands;
}
}

Registrar::Registrar(const char *name, const char *usage, Handler run)
{
    registry()[name] = Command{name, usage, std::move(run)};
}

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

int usageError(const char *usage)
{
    std::fprintf(stderr, "usage: harbix-cli %s\n", usage);
    return 2;
}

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

bool gatewayTarget(const QString &argument, GatewayTarget *out)
{
    QString error;
    if (GatewayTargetFromArgument(argument, CurrentAccess::load(IniFile::harbix(), CredentialStore::instance()), out,
                                  &error))
        return true;
    printError(error);
    return false;
}
} // namespace cli

int main(int argc, char **argv)
{
    // QGuiApplication (offscreen when there is no display) so that image handling works.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harbix"));
    QStringList args = app.arguments().mid(1);
    auto &reg = cli::registry();
    if (args.isEmpty() || reg.find(args.first().toStdString()) == reg.end()) {
        std::fprintf(stderr, "usage: harbix-cli COMMAND ARGS\n");
        for (const auto &[name, c] : reg)
            std::fprintf(stderr, "  harbix-cli %s\n", c.usage);
        return 2;
    }
    const cli::Command &c = reg.at(args.takeFirst().toStdString());
    return c.run(args);
}
