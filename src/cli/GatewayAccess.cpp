// The access data of the gateway commands: the credential store and the gateway address.
// Apart from main.cpp, so that the executable of the file commands needs neither the
// platform's credential store nor Qt Network.
#include "cli/CliCommand.h"

#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Secrets.h"
#include "link/GatewayTarget.h"

namespace cli {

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
