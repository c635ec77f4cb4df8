#pragma once
// The gateway a request goes to, as a value: the device-list entry (a dotted address, a
// typed text or one of the fixed captions) and the access data (login, password, HTTP
// port) it is reached with. The windows build it from the device list and the current
// access data (CurrentGatewayTarget, on the user-interface thread); harbix-cli from its
// HOST[:PORT] argument and the settings. Request workers get a copy and read no globals.
#include "link/AccessData.h"

#include <QString>

struct GatewayTarget
{
    QString entry;
    AccessData access;

    // Whether a device is chosen at all (RequireDevice).
    bool selected() const { return !entry.isEmpty(); }
    bool isCloud() const; // "Cloud Verbindung"
    // DeviceHost of the entry, without and with the port of the access data.
    QString host() const;
    QString hostWithPort() const;

    bool operator==(const GatewayTarget &) const = default;
};

namespace Link {
// The windows' selected gateway: the text of DeviceListModel::instance() and the current
// access data. User-interface thread only.
GatewayTarget CurrentGatewayTarget();
} // namespace Link

// HOST[:PORT] split into its parts: "host", "host:port", "[v6]:port" (or a bare IPv6
// address without port), with an optional "http://" before and "/" after. The port is
// given back as a plain number text, empty when none was written.
struct HostPort
{
    QString host;
    QString port;
};
namespace Link {
// False (with an English reason, "invalid port in TEXT") for a port that is not a number
// from 1 to 65535; the host is filled in also then.
bool ParseHostPort(const QString &text, HostPort *out, QString *error = nullptr);

// A HOST[:PORT] argument (harbix-cli) as a target: the host becomes a dotted IPv4 address
// (names through the resolver), a written port replaces that of access.
bool GatewayTargetFromArgument(const QString &argument, const AccessData &access, GatewayTarget *out, QString *error);
} // namespace Link
