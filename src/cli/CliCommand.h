#pragma once
// harbix-cli commands register themselves; each lives in its own cmd_*.cpp file.
#include <QStringList>
#include <functional>

class Configuration;
class CredentialStore;
struct GatewayTarget;

namespace cli {
// Exit codes: 0 success, 1 failure (message on stderr), 2 wrong usage.
using Handler = std::function<int(const QStringList &args)>;

// The application a command runs in: fonts and painting need the GUI application; the
// others run in the plain one, which starts faster and loads no platform plugin.
enum class AppKind { Core, Gui };

struct Command
{
    const char *name;
    const char *usage; // e.g. "dump FILE"
    Handler run;
    AppKind app = AppKind::Core;
};

struct Registrar
{
    Registrar(const char *name, const char *usage, Handler run, AppKind app = AppKind::Core);
};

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
