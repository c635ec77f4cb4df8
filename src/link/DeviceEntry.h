#pragma once
// An item of the device list: a gateway's dotted address (found on the LAN or typed), or
// one of the two fixed captions "Manuelle Eingabe" and "Cloud Verbindung".
#include <QString>

struct DeviceEntry
{
    QString text;
    bool seen = false; // answered the current search (or the last one)
};

// The host part of every URL to the gateway: the text up to the first blank, digits and
// dots only; ":" + port is appended when asked for, the host is not empty and the port
// text is not exactly "80". The fixed captions give an empty host.
QString DeviceHost(const QString &entryText, bool withPort, const QString &portText);
QString DeviceHost(const DeviceEntry &entry, bool withPort, const QString &portText);
