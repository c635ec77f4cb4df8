#pragma once
// Readers of the gateway's UDP texts: the WhoAmI reply to a search and the radio sender
// codes. Pure functions of the received text, bounded by it.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace Link {
// Splits at every run of control characters; blanks inside a line are kept; empty lines
// do not count.
QStringList SplitReplyLines(const QString &text);
} // namespace Link

struct WhoAmIReply
{
    int lineCount = 0;
    std::optional<QString> mac;          // line 1 as sent
    std::optional<QString> macFormatted; // upper case with "-" after every second character
    std::optional<QString> firmware;     // line 2, e.g. "2.35"
    std::optional<double> firmwareNumber;
    std::optional<QString> port;         // line 3
    std::optional<QString> login;        // line 4, "-" gives empty
    std::optional<QString> password;     // line 5, "-" gives empty
    std::optional<QString> hardware;     // line 6
    std::optional<QString> ssid;         // line 7 (also when it is the gateway's own "Domora")
    std::optional<QString> kind;         // line 8, "Domra" for a gateway
    std::optional<QString> threshold433; // line 10 after "Th433", when it begins with it
    std::optional<QString> threshold868; // line 11 after "Th868"
    std::optional<int> mode433;          // line 12 (replies of at most 15 lines) or line 16
    std::optional<bool> dynamicDns;      // line 13
    std::optional<bool> logging;         // line 14
    std::optional<int> mode868;          // line 15: 0, 1 or 2; other texts leave it unset

    bool isGateway() const { return kind && *kind == QLatin1String("Domra"); }
    // The reply has more than 8 lines and names the kind "Domra".
    bool namesDomora() const { return lineCount > 8 && isGateway(); }
};
Q_DECLARE_METATYPE(WhoAmIReply)

namespace Link {
// A MAC as shown: a text without "-" in upper case with "-" after every second character.
QString FormatMac(const QString &mac);

// Reads a WhoAmI reply; lines the reply lacks stay unset. (A text without "WhoAmI" gives
// an empty reply with lineCount 0.)
WhoAmIReply ReadWhoAmI(const QString &text);
// The WhoAmI text with the password line masked, for logs.
QString MaskWhoAmI(const QString &text);
} // namespace Link

// A received radio sender code (",rf" + two letters + separator + hexadecimal value).
struct SenderCode
{
    QString word;       // "rfit", "rffs", ...: the first word of the table the text contains
    int senderType = 0; // the trigger editor's sender type; 0 for the siren ("rfsr")
    quint64 value = 0;  // v
    QString senderText; // what the sender field shows: HexMin(v), FS20 notation for "rffs"
};
Q_DECLARE_METATYPE(SenderCode)

namespace Link {
// The value v of a sender message (trailing "," already removed or not); 0 when the text
// has no ",rf" or the value is not hexadecimal.
quint64 SenderCodeValue(const QString &text);
// The sender code of a text containing "rf", by the first table word it contains.
std::optional<SenderCode> ReadSenderCode(const QString &text);

// Upper-case hexadecimal, the shortest of 2, 4, 6, 7, 8, 10, 12, 14 or 16 digits that holds
// the value; "0" for zero.
QString SenderHex(quint64 value);
} // namespace Link
// Groups of two bits, most significant first, as digits 1..4; digits = bits / 2.
QString Fs20Digits(quint64 value, int bits);
