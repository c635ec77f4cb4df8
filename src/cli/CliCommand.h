#pragma once
// harbix-cli commands register themselves; each lives in its own cmd_*.cpp file.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Configuration;
class QCoreApplication;
class CredentialStore;
struct GatewayTarget;

namespace cli {
// Exit codes: 0 success, 1 failure (message on stderr), 2 wrong usage.
using Handler = std::function<int(const QStringList &args)>;

// The application a command runs in, made before the command runs. Without one the plain
// application is used, which starts faster and loads no platform plugin; fonts and
// painting need the GUI application (only harbix-cli-print links Qt Gui).
using AppFactory = std::unique_ptr<QCoreApplication> (*)(int &argc, char **argv);

struct Command
{
    const char *name;
    const char *usage; // e.g. "dump FILE"
    Handler run;
    AppFactory makeApp = nullptr;
    // Set for a command that another executable beside this one runs (with the same
    // arguments, stdin, stdout and exit code).
    const char *program = nullptr;
};

struct Registrar
{
    Registrar(const char *name, const char *usage, Handler run, AppFactory makeApp = nullptr);
};

struct Forward
{
    Forward(const char *name, const char *usage, const char *program);
};

// Replaces this process by `program` beside the executable with argv[1...]; returns 1
// with the reason printed when it cannot be started.
int runProgram(const char *program, int argc, char **argv);
// The password of --password-stdin: used for this run, never stored.
std::optional<QString> &passwordForThisRun();

void printError(const QString &message);  // to stderr, UTF-8
void printOut(const QString &text);       // to stdout, UTF-8, no newline added
int usageError(const char *usage);        // prints "usage: harbix-cli USAGE", returns 2
// Reads a configuration file as the program opens one, without messages (the failure is
// printed) and without the backup copy of older versions: the file's folder stays as it
// was. False when it could not be read.
bool loadConfiguration(const QString &path, Configuration &cfg);
// The gateway of a HOST[:PORT] argument with the access data of the settings (Harbix.ini
// and the credential store); a written port replaces theirs, and the password of
// --password-stdin (an option of every command, read before it runs) replaces the
// stored one. False with the reason printed.
bool gatewayTarget(const QString &argument, GatewayTarget *out);
// The program's credential store, with the secrets older versions left in Harbix.ini
// brought into it first (moved, or lent for this run when it keeps nothing).
CredentialStore &secrets();
}
