#pragma once
// The rules of the "LAN Kommandos" editor without its window: the address clean-up of the
// HTTP kinds, how long address and data may be, which keys the WOL address and the
// hexadecimal datagram data take, and the captions that follow the kind.
#include <QChar>
#include <QString>

#include <optional>

namespace Actuators {

// Most characters the data field holds.
inline constexpr int kLanDataMaxLength = 640;

// GET, POST and PUT: a leading "http://" goes; a bare host gets "/", a host followed
// directly by "?" gets "/" before it. Other kinds, addresses with a "/" and an empty
// address stay.
QString NormalizeLanAddress(const QString &address, int method);

// How many characters the address may have for this kind (896 for GET, 256 otherwise),
// and the address cut to that when the kind changes.
int LanAddressMaxLength(int method);
QString CutLanAddress(const QString &address, int method);

// The caption in front of the address field ("IP oder URL:", "IP / URL:", "MAC:"), German.
QString LanAddressCaption(int method);
// Which controls the kind offers.
bool LanDataEnabled(int method);      // POST, PUT, UDP, TCP
bool LanDataIsHex(int method);        // UDP, TCP (with the hex note)
bool LanNoEncodeShown(int method);    // GET, POST

// A character typed into the WOL address: upper-cased hex digits and ":" are taken,
// Backspace passes; anything else is refused (nullopt).
std::optional<QChar> FilterWolKey(QChar key);

// A character typed into the hexadecimal data of UDP and TCP, with the field's text and
// the cursor position: the character to insert (upper-cased), Backspace itself, or nullopt
// when refused. A byte has at most two digits, so a digit is refused when the two
// characters before the cursor are both hex digits; a blank is refused right after a
// blank or right before one.
std::optional<QChar> FilterHexDataKey(const QString &text, int cursor, QChar key);

// Whether a character is one of 0-9, A-F (upper case only).
bool IsUpperHexDigit(QChar c);

} // namespace Actuators
