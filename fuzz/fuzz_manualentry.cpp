// Fuzz target: what the user types into the device list (login:password@host:port) and
// the HOST[:PORT] texts of the settings and the command line, with the device host taken
// from an entry.
#include "link/DeviceEntry.h"
#include "link/DeviceList.h"
#include "link/GatewayTarget.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ManualEntry e = Link::ParseManualEntry(text);
    if (e.port) {
        bool ok = false;
        const int port = e.port->toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            __builtin_trap();
    }
    HostPort hp;
    if (Link::ParseHostPort(text, &hp) && !hp.port.isEmpty() && (hp.port.toInt() < 1 || hp.port.toInt() > 65535))
        __builtin_trap();
    const QString host = DeviceHost(text, true, hp.port.isEmpty() ? QStringLiteral("80") : hp.port);
    for (QChar c : host.section(QLatin1Char(':'), 0, 0))
        if (!c.isDigit() && c != QLatin1Char('.'))
            __builtin_trap();
    Link::IsRefusedDeviceKey(text.isEmpty() ? QChar() : text.front());
    return 0;
}
