// harbix-gateway-sim: a simulated gateway on loopback for tests and demos.
#include "Simulator.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {
// The raw string ends at the first closing parenthesis directly followed by a double quote, so the
// text must not contain that pair. It goes out through fputs, not as a format string, so a percent
// sign needs no doubling. Nothing links it to the parser in main or to the defaults in
// sim::Options: a changed option or default has to be edited here as well.
const char *kHelp = R"(usage: harbix-gateway-sim [options]

A simulated gateway that binds loopback addresses only (127.0.0.0/8).

Addresses and ports
  --address ADDR         address for HTTP and UDP (default 127.0.0.2)
  --http-port N          HTTP port (default 0: a free port; printed on stdout). With an
                         explicit port other than 80 the simulator also serves on port 80
                         when it may bind it, since the program moves gateways there.
  --udp-port N           UDP port (default HARBIX_UDP_PORT or 30303)
  --control-port N       also accept control commands on this TCP port (0: a free one)
  --pc ADDR              where events go before any "D" arrived (default 127.0.0.1)
  --ftp-port N           the PC's firmware FTP port (default HARBIX_FTP_PORT or 21)

Records and files
  --record FILE          append one JSON line per request, datagram and command
  --files-dir DIR        write the files of an accepted image here
  --config FILE          serve this configuration file gzip-compressed at /config.hbc
                         (an uploaded image's config.hbc replaces it)

Access
  --auth LOGIN:PASS      require Basic authentication with these credentials

WhoAmI values
  --mac TEXT  --firmware TEXT  --hardware TEXT  --port TEXT  --login TEXT
  --password TEXT  --ssid TEXT  --kind TEXT  --th433 TEXT  --th868 TEXT
  --mode433 N  --mode868 N  --udns 0|1  --logging 0|1
  --lines N              send only the first N lines of the reply (default 17)
  --udp-silent           do not answer "D"
  --temperature TEXT     /temp.htm and /weather.json
  --spi TEST=TEXT        the /spi.htm answer to the body TEST (testbtn, testir, test433,
                         test868; default "042 test")
  --register BAND,REG=HEX
                         a register value: /spi.htm?spir=BAND,REG answers "reg 0xHEX"
                         and the register in brackets (default 2A);
                         GET /control?spi=BAND,REG,HEX writes it
  --time TEXT            the "time" of /params.json (e.g. "--:--:--"; default the clock)
  --weekday CODE         its "weekday" (Su Mo Tu We Th Fr Sa; default the clock's day)
  --dst 0|1              its "is dst" (default the clock's)
                         A "settime=...&setdate=...&dst=...&wday=..." command sets the
                         clock, weekday and flag these three report.
  --networks LIST        /ssid.htm, "name:channel:quality,..."
  --var NAME=VALUE       the value a page's "~NAME~" variable is served with (default "0")

Faults
  --fault PATH=MODE      for PATH ("/control", "/mpfsupload", ..., "*" for all):
                         404, status=NNN, close (close without answer), reset,
                         delay=MS, silence (never answer), none
  --down-ms MS           the HTTP port opens only after MS milliseconds. Until then
                         connections are refused, so pings (in loopback-only mode a TCP
                         probe of the HTTP port) and requests get no answer: a gateway
                         that answers only after some pings. "http down" / "http up"
                         do the same at any time.
  --fw-invalid           report "FW Invalid" after a firmware download
  --fw-never             take "FWUPDATE=" or "FWUPDATESERV=" but never fetch the
                         firmware nor report

Commands (one per line on stdin or the control port; the reply is "ok" or "error ...")
  announce               send "DOMRA"
  whoami                 send the WhoAmI reply unasked
  event TEXT             send TEXT (\r and \n are escapes)
  sender KIND HEX        send a radio sender code, e.g. "sender it FFF"
  learned BAND CODE      send "BAND=CODE," (ir, 433, 868)
  fw TEXT                send "FW TEXT"
  debug TEXT             send "dbg: TEXT"
  pc AID ACMD            send a PC-command event
  set KEY VALUE          mac firmware hardware port login password ssid kind temperature
                         time weekday dst lines silent
  spi TEST TEXT          the /spi.htm answer to TEST (as --spi)
  register BAND,REG HEX  a register value (as --register)
  fault PATH MODE        add a fault; clear-faults removes all
  http down|up           stop or start listening on the HTTP port (same port again)
  stats                  counters as JSON
  quit

Record lines (--record), each with "t" (ms since start) and "type":
  http     method, path, query, contentType, length, peer, basicAuth, authLogin,
           authorized, body (texts up to 64 KiB), params (of /control: the body,
           or the query of a GET), fault,
           upload: accepted, reason, boundary, partHeaders, imageSize, imageMd5,
                   files: [{name, flags, gzip, stored, size, variables, md5}]
  udp      from, port, text          (datagrams received)
  event    text                      (datagrams sent on request)
  control  command
  ftp      ok, imageSize, checksumSize, transcript (the firmware download)
  http-up  (the HTTP port opened after --down-ms)
The record holds what the gateway received, secrets included; stderr masks them.

On start one JSON line is printed on stdout:
  {"ready":true,"address":...,"http":PORT,"udp":PORT[,"control":PORT]}
)";

// Moves the caller's loop index onto the value, so the loop's own ++i then steps past it. With no
// argument left it returns false and leaves both i and *out as they were. The value is not
// inspected: in "--record --config" the record path becomes "--config".
bool takeValue(const QStringList &args, int &i, QString *out)
{
    if (i + 1 >= args.size())
        return false;
    *out = args[++i];
    return true;
}
}

// Settings are layered: the defaults in sim::Options, then the environment, then the arguments
// from left to right, where a later single-value option overwrites an earlier one. After that the
// simulator starts, stdin is hooked up, the ready line is printed and the event loop runs. The
// exit status is 2 for a bad command line, 1 when the simulator cannot start, and otherwise what
// the event loop returns.
int main(int argc, char **argv)
{
    // Created first because the sockets and the stdin notifier need a Qt application object and
    // its event loop.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    sim::Options o;
    bool ok = false;
    // An unset variable reads as an empty string, which toInt rejects through ok, so the default
    // port stays. The range is checked before the cast to quint16: 70000 parses as an int but is
    // ignored here. Bad values are dropped silently, unlike those of --udp-port, which end the
    // program.
    const int envUdp = qEnvironmentVariable("HARBIX_UDP_PORT").toInt(&ok);
    if (ok && envUdp > 0 && envUdp < 65536)
        o.udpPort = quint16(envUdp);
    // toInt sets ok afresh on each call, so the result for the UDP port does not leak into this
    // check.
    const int envFtp = qEnvironmentVariable("HARBIX_FTP_PORT").toInt(&ok);
    if (ok && envFtp > 0 && envFtp < 65536)
        o.ftpPort = quint16(envFtp);

    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        QString v;
        // Fetches the current option's value into v and also returns it. Each call consumes one
        // argument, so a branch must call it only once and read v if it needs the text again. A
        // missing value ends the process from inside the lambda, so callers need no failure path.
        auto need = [&]() {
            if (!takeValue(args, i, &v)) {
                std::fprintf(stderr, "harbix-gateway-sim: %s needs a value\n", qPrintable(a));
                std::exit(2);
            }
            return v;
        };
        // Takes its text through need(), so it consumes one argument too. Zero is accepted, since
        // it has a meaning of its own for the HTTP and control ports. Without the upper limit the
        // cast would wrap, and 65536 would turn into 0.
        auto port = [&]() {
            bool pok = false;
            const int p = need().toInt(&pok);
            if (!pok || p < 0 || p > 65535) {
                std::fprintf(stderr, "harbix-gateway-sim: bad port for %s\n", qPrintable(a));
                std::exit(2);
            }
            return quint16(p);
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == QLatin1String("--address")) {
            // need() has also left the text in v, which is what the message below prints.
            if (!o.address.setAddress(need())) {
                std::fprintf(stderr, "harbix-gateway-sim: bad address %s\n", qPrintable(v));
                return 2;
            }
        } else if (a == QLatin1String("--http-port")) {
            o.httpPort = port();
            // Only an explicit port can turn this on: 8080 gives true, while 0 and 80 give false.
            // A repeated --http-port works it out again from the last value.
            o.alsoPort80 = o.httpPort != 0 && o.httpPort != 80;
        }
        else if (a == QLatin1String("--udp-port")) o.udpPort = port();
        else if (a == QLatin1String("--control-port")) { o.controlPort = port(); o.controlPortWanted = true; }
        else if (a == QLatin1String("--ftp-port")) o.ftpPort = port();
        else if (a == QLatin1String("--pc")) o.pcAddress = QHostAddress(need());
        else if (a == QLatin1String("--record")) o.recordPath = need();
        else if (a == QLatin1String("--files-dir")) o.filesDir = need();
        else if (a == QLatin1String("--config")) o.configPath = need();
        else if (a == QLatin1String("--auth")) {
            // Split at the first colon only, so a password may contain colons: "bob:a:b" gives
            // login "bob" and password "a:b". Without a colon the whole text is the login and the
            // password is empty.
            const QString cred = need();
            o.requireAuth = true;
            o.authLogin = cred.section(QLatin1Char(':'), 0, 0);
            o.authPassword = cred.section(QLatin1Char(':'), 1);
        } else if (a == QLatin1String("--mac")) o.mac = need();
        else if (a == QLatin1String("--firmware")) o.firmware = need();
        else if (a == QLatin1String("--hardware")) o.hardware = need();
        else if (a == QLatin1String("--port")) o.whoamiPort = need();
        else if (a == QLatin1String("--login")) o.login = need();
        else if (a == QLatin1String("--password")) o.password = need();
        else if (a == QLatin1String("--ssid")) o.ssid = need();
        else if (a == QLatin1String("--kind")) o.kind = need();
        else if (a == QLatin1String("--th433")) o.th433 = need();
        else if (a == QLatin1String("--th868")) o.th868 = need();
        else if (a == QLatin1String("--mode433")) o.mode433 = need();
        else if (a == QLatin1String("--mode868")) o.mode868 = need();
        else if (a == QLatin1String("--udns")) o.udns = need();
        else if (a == QLatin1String("--logging")) o.logging = need();
        else if (a == QLatin1String("--lines")) o.whoamiLines = need().toInt();
        else if (a == QLatin1String("--udp-silent")) o.udpSilent = true;
        else if (a == QLatin1String("--temperature")) o.temperature = need();
        else if (a == QLatin1String("--spi") || a == QLatin1String("--register")) {
            // Shared by both options. The test on eq refuses a missing "=" (-1) as well as an
            // empty name (0), while an empty value is allowed. Repeating a name replaces its
            // earlier value.
            const QString kv = need();
            const qsizetype eq = kv.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                std::fprintf(stderr, "harbix-gateway-sim: %s needs NAME=VALUE\n", qPrintable(a));
                return 2;
            }
            // Only register values are upper-cased: "433,0=2a" is stored as "433,0" with "2A",
            // whereas an --spi answer keeps its case.
            if (a == QLatin1String("--spi"))
                o.spiAnswers.insert(kv.left(eq), kv.mid(eq + 1));
            else
                o.registers.insert(kv.left(eq), kv.mid(eq + 1).toUpper());
        }
        else if (a == QLatin1String("--time")) o.clockTime = need();
        else if (a == QLatin1String("--weekday")) o.weekday = need();
        else if (a == QLatin1String("--dst")) o.dst = need();
        else if (a == QLatin1String("--networks")) o.networks = need().split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--down-ms")) o.downMs = need().toInt();
        else if (a == QLatin1String("--var")) {
            // Unlike --spi, this form is not checked: "NAME" alone stores an empty value. Further
            // "=" signs stay in the value, so "a=b=c" gives "a" the value "b=c".
            const QString kv = need();
            o.variables.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        }
        else if (a == QLatin1String("--fw-invalid")) o.ftpInvalid = true;
        else if (a == QLatin1String("--fw-never")) o.ftpNever = true;
        else if (a == QLatin1String("--fault")) {
            const QString spec = need();
            const qsizetype eq = spec.lastIndexOf(QLatin1Char('='));
            // "PATH=MODE" where MODE itself may hold "=" (status=500): split at the first "=".
            const qsizetype first = spec.indexOf(QLatin1Char('='));
            Q_UNUSED(eq);
            sim::Fault f;
            // The position is tested first, so ParseFault sees only text that follows a non-empty
            // path. For "/control=status=500" the path is "/control" and ParseFault receives
            // "status=500".
            if (first <= 0 || !sim::ParseFault(spec.mid(first + 1), &f)) {
                std::fprintf(stderr, "harbix-gateway-sim: bad fault %s\n", qPrintable(spec));
                return 2;
            }
            o.faults.insert(spec.left(first), f);
        } else {
            // Positional arguments end up here too, as there are none.
            std::fprintf(stderr, "harbix-gateway-sim: unknown option %s (see --help)\n", qPrintable(a));
            return 2;
        }
    }

    // The constructor takes the options by value, so changing o after this point has no effect on
    // the simulator. Being declared after app, it is also destroyed before it.
    sim::Simulator simulator(o);
    QString error;
    // Must come before the ready line, so that a failed start prints only to stderr and a waiting
    // test never sees a ready simulator.
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "harbix-gateway-sim: %s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(&simulator, &sim::Simulator::quitRequested, &app, &QCoreApplication::quit);

    // Commands on stdin; end of input does not stop the simulator.
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    // Holds the unfinished tail of the input between activations, since a read may end in the
    // middle of a line or bring several lines. The lambda captures it by reference, so it has to
    // outlive the event loop.
    QByteArray pending;
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buf[4096];
        // One read per activation: the notifier has reported data, so this returns at once, and it
        // fires again if more than the buffer holds is waiting. A loop here could block the whole
        // simulator.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // At end of input the descriptor stays readable, so the notifier would fire without pause
        // if left enabled. A read error is treated the same way.
        if (n <= 0) {
            stdinNotifier.setEnabled(false);
            return;
        }
        pending.append(buf, n);
        qsizetype nl;
        // Runs each complete line in order. After "whoami\nsta" the first command runs and "sta"
        // waits for the rest of its line. Decoding whole lines only also keeps a UTF-8 character
        // intact when two reads split it.
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            const QByteArray reply = simulator.command(line).toUtf8();
            std::fprintf(stdout, "%s\n", reply.constData());
            // Stdout is normally block-buffered on a pipe, so without the flush a test waiting for
            // the reply would hang.
            std::fflush(stdout);
        }
    });

    // The notifier fires only inside the event loop, so this line precedes every reply to a stdin
    // command on the same stream. The compact format keeps the JSON on one line for readers that
    // work line by line.
    std::fprintf(stdout, "%s\n", QJsonDocument(simulator.readyInfo()).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return app.exec();
}
