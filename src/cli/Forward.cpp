// Commands that need more than Qt Core run in executables beside harbix-cli: printing
// (Qt Gui) in harbix-cli-print, the gateway commands (Qt Network, the credential store) in
// harbix-cli-link. Each start of harbix-cli pays for every library it links, so the file
// commands (export, dump, convert, ...) start with Qt Core alone.
#include "cli/CliCommand.h"

namespace {

constexpr const char *kPrint = "harbix-cli-print";
constexpr const char *kLink = "harbix-cli-link";

// The usages as the programs that run them print them (a test compares the two).
cli::Forward print("print", "print FILE OUT.pdf", kPrint);
cli::Forward discover("discover", "discover [--wait MS]", kLink);
cli::Forward download("download", "download [--password-stdin] HOST[:PORT] OUT", kLink);
cli::Forward firmware("firmware", "firmware HOST[:PORT] (--server | --image FILE --checksum FILE)", kLink);
cli::Forward run("run", "run FILE SCENE HOST[:PORT] [--repeats=N]", kLink);
cli::Forward send("send", "send [--password-stdin] HOST[:PORT] TEXT", kLink);
cli::Forward transfer("transfer", "transfer [--password-stdin] [--wait SECONDS] FILE HOST[:PORT]", kLink);

} // namespace
