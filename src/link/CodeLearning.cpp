/*
 * Turns texts of learned codes into bar pictures, masked Homematic codes and imported Pronto
 * codes, and supplies the learning commands and captions. The code texts share one form,
 * hexadecimal values separated by commas with an optional trailing comma; ImportPronto writes it
 * and CodeBars reads it. An unreadable value becomes 0 through hexOrZero instead of stopping the
 * work, whereas frame lengths and announced sequence lengths are checked and can refuse the input.
 * ImportPronto reports its outcome as a status, for which ProntoRejectionText has the message.
 */
#include "link/CodeLearning.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A hexadecimal word of at most 16 digits; anything else (also "0x" prefixes, signs) fails.
std::optional<quint64> hexValue(QStringView word)
{
    // Sixteen digits of four bits fill a quint64 exactly, so the shift below cannot lose a digit.
    if (word.isEmpty() || word.size() > 16)
        return std::nullopt;
    quint64 v = 0;
    for (QChar c : word) {
        const int d = c >= QLatin1Char('0') && c <= QLatin1Char('9')   ? c.unicode() - '0'
            : c >= QLatin1Char('A') && c <= QLatin1Char('F')           ? c.unicode() - 'A' + 10
            : c >= QLatin1Char('a') && c <= QLatin1Char('f')           ? c.unicode() - 'a' + 10
                                                                       : -1;
        if (d < 0)
            return std::nullopt;
        v = (v << 4) | quint64(d);
    }
    return v;
}

quint64 hexOrZero(QStringView word)
{
    return hexValue(word).value_or(0);
}

// Returns a view into the caller's string, which must outlive it. Only one comma is removed: "A,,"
// still splits into "A" and an empty part, which is read as 0.
QStringView withoutTrailingComma(const QString &text)
{
    QStringView v(text);
    if (v.endsWith(QLatin1Char(',')))
        v.chop(1);
    return v;
}

QString upperHex(quint64 v)
{
    return QString::number(v, 16).toUpper();
}

} // namespace

namespace Link {

QString LearningCommand(LearnKind kind)
{
    switch (kind) {
    case LearnKind::Infrared: return QStringLiteral("learnir");
    case LearnKind::Rf433: return QStringLiteral("learn433");
    case LearnKind::Rf868: return QStringLiteral("learn868");
    case LearnKind::Homematic: return QStringLiteral("learnhm");
    }
    return {};
}

QString StopLearningCommand()
{
    return QStringLiteral("stoplearn");
}

QString LearningCaption(LearnKind kind)
{
    switch (kind) {
    case LearnKind::Infrared: return QStringLiteral("Infrarot lernen");
    case LearnKind::Rf433: return QStringLiteral("433 MHz lernen");
    case LearnKind::Rf868: return QStringLiteral("868 MHz lernen");
    case LearnKind::Homematic: return QStringLiteral("Homematic lernen");
    }
    return {};
}

QList<CodeBar> CodeBars(const QString &code, int width, int height)
{
    QList<quint64> halves;
    quint64 m = 0;
    const QStringView text = withoutTrailingComma(code);
    if (text.isEmpty())
        return {};
    for (QStringView part : text.split(QLatin1Char(','))) {
        const quint64 b = hexOrZero(part) / 2;
        m = std::max(m, b);
        halves << b;
    }
    // Halving is integer division, so a code of only 0 and 1 ends here; going on would divide by
    // zero in the scale.
    if (m == 0)
        return {};
    // With a largest half of 64 the scale is 7.5: a half of 2 gives a top of 30 - 15 = 15, while 4
    // already gives 0 and is held at 2 below. Tall values thus all look alike, and the picture
    // shows the differences between small ones.
    const double scale = 30.0 / double(m) * 16.0;
    QList<CodeBar> bars;
    // The bars start at x = 2, so a width of 391 has room for 389 of them, the last at x = 390.
    for (qsizetype i = 0; i < halves.size() && i + 2 < width; ++i) {
        const quint64 b = halves[i];
        const double top = 30.0 - std::trunc(double(b) * scale);
        CodeBar bar;
        bar.x = int(i) + 2;
        bar.top = top < 2.0 ? 2 : int(top);
        bar.bottom = height - 3;
        // The limits keep the colours within 255: red is 240 at 10 and would be 260 at 11. They
        // also mean that only small values are converted to int.
        bar.red = b >= 11 ? 255 : int(b) * 20 + 40;
        bar.green = b > 5 ? 20 : 100;
        bar.blue = b >= 51 ? 255 : int(b) * 5;
        bars << bar;
    }
    return bars;
}

std::optional<QList<int>> ParseHomematicFrame(const QString &text)
{
    const QStringView v = withoutTrailingComma(text);
    // A frame of n bytes has n - 1 commas, so 20 commas still pass and 21 are refused, before the
    // text is split.
    if (v.isEmpty() || v.count(QLatin1Char(',')) >= MaxHomematicFrameBytes)
        return std::nullopt;
    QList<int> bytes;
    for (QStringView part : v.split(QLatin1Char(','))) {
        const quint64 b = hexOrZero(part);
        if (b > 0xFF)
            return std::nullopt;
        bytes << int(b);
    }
    return bytes;
}

std::optional<QString> MatchHomematicFrames(const QString &first, const QString &second)
{
    const auto a = ParseHomematicFrame(first);
    const auto b = ParseHomematicFrame(second);
    // The minimum of 12 bytes makes the fixed indexes below valid, up to byte 11.
    if (!a || !b || a->size() != b->size() || a->size() < 12)
        return std::nullopt;
    for (int i : {2, 4, 5, 6, 7, 8, 9})
        if ((*a)[i] != (*b)[i])
            return std::nullopt;
    if ((*a)[11] == (*b)[11])
        return std::nullopt;
    QStringList parts;
    // Bytes not compared above (0, 1, 3, 10 and those from 12 on) may differ and then become "*";
    // byte 11 is "*" in every match. Two bytes 0A are written as "A".
    for (qsizetype i = 0; i < a->size(); ++i)
        parts << ((*a)[i] == (*b)[i] ? upperHex(quint64((*a)[i])) : QStringLiteral("*"));
    return parts.join(QLatin1Char(','));
}

ProntoImport ImportPronto(const QString &text)
{
    ProntoImport out;
    if (text.isEmpty()) {
        out.status = ProntoStatus::Empty;
        return out;
    }
    if (text.size() > MaxProntoTextLength) {
        out.status = ProntoStatus::TooLong;
        return out;
    }
    QList<QStringView> words;
    qsizetype start = -1;
    // Runs one step past the end so that a last word without a separator is closed too; the size
    // test comes first and keeps text[i] in range. Several separators in a row add no empty words,
    // since start is -1 by then.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || text[i] == QLatin1Char(' ') || text[i] == QLatin1Char(',')
            || text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\t');
        if (separator) {
            if (start >= 0)
                words << QStringView(text).mid(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (words.size() < 5) {
        out.status = ProntoStatus::TooShort;
        return out;
    }
    // Pronto words are 16-bit; a longer word is not one and counts as 0 like any other
    // word that is not hexadecimal.
    auto word = [&words](qsizetype i) -> quint64 {
        const quint64 v = hexOrZero(words[i]);
        return v > 0xFFFF ? 0 : v;
    };
    // A second word of 006D (109) gives f = 1.0518; a value of 0060 (96) then becomes 100.97, cut
    // to 100 and written as "64".
    const double f = double(word(1)) * 0.241246 / 25.0;
    const qint64 once = 2 * qint64(word(2));
    const qint64 repeat = 2 * qint64(word(3));
    if (once == 0 && repeat == 0) {
        out.status = ProntoStatus::NoSequences;
        return out;
    }
    if (once > MaxProntoWords) {
        out.status = ProntoStatus::TooLong;
        return out;
    }
    // The first four words are the header. This check must come before the output loop, because
    // word() does not test its index.
    if (4 + once + repeat > words.size()) {
        out.status = ProntoStatus::Incomplete;
        return out;
    }
    // With once = 68 and repeat = 68, r = 316 / 68 = 4 and count = 68 + 3 * 68 = 272. If the
    // repeat sequence does not fit in the remaining room, r is 0 and the sum can turn negative,
    // hence the lower limit of 0.
    const qint64 r = repeat > 0 ? (MaxProntoWords - once) / repeat : 1;
    const qint64 count = std::max<qint64>(0, once + (r - 1) * repeat);
    if (count == 0) {
        out.status = ProntoStatus::NoSequences;
        return out;
    }
    // Once sequence, then the repeat sequence over and over; count never exceeds
    // once + r · repeat, so every index stays inside the words read above.
    for (qint64 n = 0; n < count; ++n) {
        // With both lengths 68, n = 136 leads back to index 72, the first repeat word. Without a
        // repeat sequence count equals once, so the modulo by zero is never reached.
        const qint64 index = n < once ? 4 + n : 4 + once + (n - once) % repeat;
        out.code += upperHex(quint64(std::trunc(double(word(index)) * f))) + QLatin1Char(',');
    }
    out.status = ProntoStatus::Ok;
    return out;
}

QString ProntoRejectionText(ProntoStatus status)
{
    switch (status) {
    case ProntoStatus::Ok: return {};
    case ProntoStatus::Empty: return QStringLiteral("Bitte kopieren Sie den Hex Code in die Zwischenablage!");
    case ProntoStatus::TooShort:
    case ProntoStatus::NoSequences:
        return QStringLiteral("Der Text in der Zwischenablage ist kein Pronto Hex Code.");
    case ProntoStatus::Incomplete:
        return QStringLiteral("Der Pronto Hex Code ist unvollständig: er kündigt mehr Werte an, als er enthält.");
    case ProntoStatus::TooLong:
        return QStringLiteral("Der Pronto Hex Code ist zu lang.");
    }
    return {};
}

} // namespace Link
