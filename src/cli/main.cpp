// harbix-cli: the program's logic for scripting and for testing from outside.
#include "cli/CliCommand.h"

#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Secrets.h"
#include "link/GatewayTarget.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace cli {
namespace {
std::map<std::string, Command> &registry()
{
    static std::map<std::string, Command> commands;
    return commands;
}

// The password of --password-stdin: used for this run, never stored.
std::optional<QString> &passwordForThisRun()
{
    static std::optional<QString> password;
    return password;
}

// The first line of stdin (without its line end), at most 4 KiB.
bool readPasswordLine(QString *out)
{
    constexpr size_t kMax = 4096;
    std::string line;
    int c = 0;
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

Registrar::Registrar(const char *name, const char *usage, Handler run, AppFactory makeApp)
{
    registry()[name] = Command{name, usage, std::move(run), makeApp};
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

CredentialStore &secrets()
{
    static bool prepared = false;
    CredentialStore &store = CredentialStore::instance();
    if (!prepared) {
        // As the program does at start: old plain secrets move to the store, or stay in
        // Harbix.ini (and are used from there) when the store keeps nothing.
        IniFile ini = IniFile::harbix();
        Secrets::migrateFromSettings(ini, store);
        prepared = true;
    }
    return store;
}

bool gatewayTarget(const QString &argument, GatewayTarget *out)
{
    QString error;
    CredentialStore &store = secrets();
    AccessData access = CurrentAccess::load(IniFile::harbix(), store);
    if (passwordForThisRun())
        access.password = *passwordForThisRun();
    if (Link::GatewayTargetFromArgument(argument, access, out, &error))
        return true;
    printError(error);
    return false;
}
} // namespace cli

int main(int argc, char **argv)
{
    // The command decides the application class, so it is looked up before one exists.
    auto &reg = cli::registry();
    const auto found = argc > 1 ? reg.find(argv[1]) : reg.end();
    std::unique_ptr<QCoreApplication> app;
    if (found != reg.end() && found->second.makeApp)
        app = found->second.makeApp(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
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
    args.removeFirst();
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
