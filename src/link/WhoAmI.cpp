/*
 * Reads the gateway's text messages into plain structs, with no state kept between calls. For a
 * search reply, SplitReplyLines numbers the lines and ReadWhoAmI picks values by line number;
 * MaskWhoAmI counts lines by the same rule, so a change to one must be made to the other. For a
 * radio message, ReadSenderCode finds the sender word, SenderCodeValue extracts the number, and
 * SenderHex or Fs20Digits turns it into display text.
 */
#include "link/WhoAmI.h"

QStringList Link::SplitReplyLines(const QString &text)
{
    QStringList lines;
    QString cur;
    for (QChar ch : text) {
        if (ch.unicode() < 32 || ch.unicode() == 127) {
            // Empty pieces are dropped, so CR LF or a blank line makes one break: "a", CR, LF, LF,
            // "b" gives two lines. Line numbers elsewhere count non-empty lines.
            if (!cur.isEmpty())
                lines << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last line need not end with a separator.
    if (!cur.isEmpty())
        lines << cur;
    return lines;
}

QString Link::FormatMac(const QString &mac)
{
    // A text that has a "-" counts as formatted and is returned unchanged, letter case included.
    if (mac.contains(QLatin1Char('-')))
        return mac;
    QString out;
    const QString up = mac.toUpper();
    for (int i = 0; i < up.size(); ++i) {
        out += up[i];
        // The second condition prevents a trailing dash: "a1b2c3" becomes "A1-B2-C3".
        if (i % 2 == 1 && i + 1 < up.size())
            out += QLatin1Char('-');
    }
    return out;
}

namespace {
QString valueOf(const QStringList &lines, int line, int removed)
{
    // Cuts a label by its length without comparing its text; a shorter line gives an empty value.
    // at() needs an existing line, hence the has() test before each call.
    return lines.at(line).mid(removed);
}

}

WhoAmIReply Link::ReadWhoAmI(const QString &text)
{
    WhoAmIReply r;
    if (!text.contains(QLatin1String("WhoAmI")))
        return r;
    const QStringList lines = Link::SplitReplyLines(text);
    const int n = int(lines.size());
    r.lineCount = n;
    auto has = [n](int line) { return line < n; };
    if (has(1)) {
        r.mac = valueOf(lines, 1, 0);
        r.macFormatted = Link::FormatMac(*r.mac);
    }
    if (has(2)) {
        r.firmware = valueOf(lines, 2, 10).trimmed();
        bool ok = false;
        // Works on a copy because replace changes the string in place. "2,35" gives the number
        // 2.35, while firmware keeps the comma.
        const double v = QString(*r.firmware).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            r.firmwareNumber = v;
    }
    if (has(3))
        r.port = valueOf(lines, 3, 5).trimmed();
    if (has(4)) {
        const QString v = valueOf(lines, 4, 6);
        // "-" sets an empty login, which differs from the unset state of a reply that lacks the
        // line.
        r.login = v == QLatin1String("-") ? QString() : v;
    }
    if (has(5)) {
        const QString v = valueOf(lines, 5, 5);
        r.password = v == QLatin1String("-") ? QString() : v;
    }
    if (has(6))
        r.hardware = valueOf(lines, 6, 10);
    if (has(7))
        r.ssid = valueOf(lines, 7, 5);
    if (has(8))
        r.kind = valueOf(lines, 8, 5);
    if (has(10) && lines[10].startsWith(QLatin1String("Th433")))
        r.threshold433 = lines[10].mid(5).trimmed();
    if (has(11) && lines[11].startsWith(QLatin1String("Th868")))
        r.threshold868 = lines[11].mid(5).trimmed();
    if (has(12) && n <= 15)
        r.mode433 = lines[12] == QLatin1String("43342 0") ? 0 : 1;
    if (has(13))
        r.dynamicDns = lines[13] != QLatin1String("udns 0");
    if (has(14))
        r.logging = lines[14] != QLatin1String("log 0");
    if (has(15)) {
        if (lines[15] == QLatin1String("mode868 0"))
            r.mode868 = 0;
        else if (lines[15] == QLatin1String("mode868 1"))
            r.mode868 = 1;
        else if (lines[15] == QLatin1String("mode868 2"))
            r.mode868 = 2;
    }
    if (has(16))
        r.mode433 = lines[16] == QLatin1String("mode433 0") ? 0 : 1;
    return r;
}

QString Link::MaskWhoAmI(const QString &text)
{
    if (!text.contains(QLatin1String("WhoAmI")))
        return text;
    // Rebuild with the original separators, masking the value of line 5.
    QString out;
    int line = -1;
    bool inLine = false;
    int col = 0;
    for (QChar ch : text) {
        const bool ctrl = ch.unicode() < 32 || ch.unicode() == 127;
        if (ctrl) {
            inLine = false;
            out += ch;
            continue;
        }
        // The line number advances at the first character after a separator, so a run of
        // separators counts once, as in SplitReplyLines.
        if (!inLine) {
            inLine = true;
            ++line;
            col = 0;
        }
        // The five characters kept are the ones ReadWhoAmI removes before the password. One star
        // replaces one character, so the text keeps its length.
        out += (line == 5 && col >= 5) ? QChar(QLatin1Char('*')) : ch;
        ++col;
    }
    return out;
}

// A result of 0 can mean an unreadable text as well as a sent zero; callers cannot tell them
// apart.
quint64 Link::SenderCodeValue(const QString &textIn)
{
    QString text = textIn;
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    const qsizetype p = text.indexOf(QLatin1String(",rf"));
    if (p < 0)
        return 0;
    // Skips ",rf", two letters and one separator: ",rfit,1A2B" leaves "1A2B", which is 6699.
    const QString hex = text.mid(p + 6);
    // Sixteen hexadecimal digits fill 64 bits, so a longer text could not fit.
    if (hex.isEmpty() || hex.size() > 16)
        return 0;
    bool ok = false;
    const quint64 v = hex.toULongLong(&ok, 16);
    // toULongLong accepts a leading "0x" and blanks; the gateway's value is plain digits.
    for (QChar c : hex)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return 0;
    return ok ? v : 0;
}

QString Link::SenderHex(quint64 value)
{
    if (value == 0)
        return QStringLiteral("0");
    static const int widths[] = {2, 4, 6, 7, 8, 10, 12, 14, 16};
    for (int w : widths) {
        // Width w holds values below 16 to the power w: 0x123 is too large for 2 digits and
        // becomes "0123". Width 16 is tested first because shifting a 64-bit value by 64 is
        // undefined; it also ends the loop for any value.
        if (w == 16 || value < (quint64(1) << (4 * w)))
            return QString::number(value, 16).toUpper().rightJustified(w, QLatin1Char('0'));
    }
    return QString::number(value, 16).toUpper();
}

// bits should be even. With 8 bits, 0x1B is 00 01 10 11 and gives "1234".
QString Fs20Digits(quint64 value, int bits)
{
    QString out;
    for (int shift = bits - 2; shift >= 0; shift -= 2)
        out += QChar(QLatin1Char(char('1' + ((value >> shift) & 3))));
    return out;
}

std::optional<SenderCode> Link::ReadSenderCode(const QString &textIn)
{
    if (!textIn.contains(QLatin1String("rf")))
        return std::nullopt;
    QString text = textIn;
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    struct Kind { const char *word; int type; };
    static const Kind kinds[] = {{"rfit", 4},  {"rffs", 3},  {"rfin", 15}, {"rffa", 16}, {"rfgr", 30},
                                 {"rfne", 21}, {"rfro", 18}, {"rfsi", 23}, {"rfol", 22}, {"rfsr", 0},
                                 {"rfhm", 25}, {"rfke", 26}, {"rfso", 24}};
    for (const Kind &k : kinds) {
        // The order of the table decides, not the position in the text, when several words occur.
        if (!text.contains(QLatin1String(k.word)))
            continue;
        SenderCode c;
        c.word = QLatin1String(k.word);
        c.senderType = k.type;
        // If no value can be read this is 0, and the code is still returned with its word and
        // type.
        c.value = Link::SenderCodeValue(text);
        // 0x1B1B001B splits into 0x1B1B, 0x00 and 0x1B and shows as "12341234-1111-1234".
        if (c.word == QLatin1String("rffs")) {
            // house code (16 bits) - address (8) - command (8)
            c.senderText = Fs20Digits((c.value >> 16) & 0xFFFF, 16) + QLatin1Char('-')
                + Fs20Digits((c.value >> 8) & 0xFF, 8) + QLatin1Char('-') + Fs20Digits(c.value & 0xFF, 8);
        } else {
            c.senderText = Link::SenderHex(c.value);
        }
        return c;
    }
    return std::nullopt;
}
