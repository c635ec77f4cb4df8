/*
 * Turns gateway answers into values and verdicts, and user input into command texts and request
 * paths. The test verdicts build on the parsers above them, so an unreadable answer counts as
 * failed instead of raising an error. The path builders only join texts: they neither check nor
 * escape their arguments. RegisterToolGet is the one function that goes to the network, and it
 * takes a path made by those builders.
 */
#include "link/Diagnostics.h"

#include "link/Astro.h"
#include "link/GatewayClient.h"
#include "link/LinkLog.h"

#include <QUrl>

std::optional<int> Link::TestAnswerNumber(const QString &answer)
{
    bool ok = false;
    // The cut comes before the trim: "95 ok" is cut to "95 " and gives 95.
    const int n = answer.left(3).trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

bool Link::ButtonTestPassed(const QString &answer)
{
    const auto n = TestAnswerNumber(answer);
    return n && *n == 1;
}

bool Link::TransceiverTestPassed(const QString &answer)
{
    const auto n = TestAnswerNumber(answer);
    // The limit itself fails: 180 is bad, 181 is good.
    return n && *n > 180;
}

std::optional<double> Link::TemperatureValue(const QString &answer)
{
    QString t = answer.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool Link::TemperatureTestPassed(const QString &answer)
{
    const auto v = TemperatureValue(answer);
    return v && *v > 10.0 && *v < 40.0;
}

QString Link::SetTimeCommand(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // The month counts from 0, and Qt's Sunday (7) becomes 0 through the remainder. Sunday, 5
    // January 2025, 07:03:09 gives "settime=7:3:9&setdate=5.0.2025", then the dst flag and
    // "wday=0".
    return QStringLiteral("settime=%1:%2:%3&setdate=%4.%5.%6&dst=%7&wday=%8&SAVECONF")
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(d.day())
        .arg(d.month() - 1)
        .arg(d.year())
        .arg(IsSummerTime(local))
        .arg(d.dayOfWeek() % 7);
}

QString Link::WeekdayName(const QString &code)
{
    static const struct
    {
        const char *code;
        const char *name;
    } days[] = {{"Su", "Sonntag"},  {"Mo", "Montag"},  {"Tu", "Dienstag"}, {"We", "Mittwoch"},
                {"Th", "Donnerstag"}, {"Fr", "Freitag"}, {"Sa", "Samstag"},  {"So", "Sonntag"}};
    for (const auto &d : days)
        if (code == QLatin1String(d.code))
            return QString::fromLatin1(d.name);
    return {};
}

QTime Link::ParseGatewayTime(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // "--:--:--" also splits into three parts, but "--" is no number, so an unset clock gives an
    // invalid time.
    if (parts.size() != 3)
        return {};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok)
            return {};
    }
    // Numbers out of range, such as hour 25, give an invalid QTime as well.
    return QTime(v[0], v[1], v[2]);
}

QString Link::WeatherTemperatureText(const QString &temperature)
{
    QString t = temperature;
    return t.replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral("°C");
}

QString Link::RegisterBand(bool band868)
{
    return band868 ? QStringLiteral("868,") : QStringLiteral("433,");
}

QString Link::HexToBits(const QString &hex)
{
    bool ok = false;
    // Text that is not hexadecimal converts to 0 and is shown as "0000 0000".
    const uint v = hex.trimmed().isEmpty() ? 0u : hex.trimmed().toUInt(&ok, 16);
    // Only the low byte is shown: "1FF" gives "1111 1111".
    const QString bits = QStringLiteral("%1").arg(v & 0xFF, 8, 2, QLatin1Char('0'));
    return bits.left(4) + QLatin1Char(' ') + bits.mid(4);
}

QString Link::BitsToHex(const QString &bits)
{
    uint v = 0;
    for (const QChar c : bits)
        if (c == QLatin1Char('0') || c == QLatin1Char('1'))
            v = (v << 1) | (c == QLatin1Char('1') ? 1u : 0u);
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString Link::RegisterValueFromAnswer(const QString &answer)
{
    const qsizetype at = answer.indexOf(QLatin1String("0x"));
    if (at < 0)
        return {};
    const qsizetype from = at + 2;
    const qsizetype blank = answer.indexOf(QLatin1Char(' '), from);
    // A length of -1 makes mid() run to the end. "0x3F ok" gives "3F".
    return answer.mid(from, blank < 0 ? -1 : blank - from);
}

QString Link::RegisterReadPath(const QString &band, const QString &reg)
{
    return QStringLiteral("/spi.htm?spir=") + band + reg;
}

QString Link::RegisterWritePath(const QString &band, const QString &reg, const QString &value)
{
    return QStringLiteral("/control?spi=") + band + reg + QLatin1Char(',') + value;
}

QString Link::RegisterModePath(const QString &band, const QString &mode)
{
    // The band brings its own comma: "868," and mode "4" give "/control?spi=868,1,4".
    return QStringLiteral("/control?spi=") + band + QStringLiteral("1,") + mode;
}

QString Link::FrameSendPath(const QStringList &fields)
{
    QString path = QStringLiteral("/control?");
    // value() gives an empty text for an index past the end, so a short list still yields all the
    // parameters.
    for (int i = 0; i < 11; ++i)
        path += (i ? QStringLiteral("&f") : QStringLiteral("f")) + QString::number(i) + QLatin1Char('=') + fields.value(i);
    return path + QStringLiteral("&fr=") + fields.value(11);
}

QString Link::HomematicFrameCommand(const QStringList &fields)
{
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << fields.value(i);
    return QStringLiteral("cmd=typ,rfh,dta,") + twelve.join(QLatin1Char(','));
}

HttpAnswer Link::RegisterToolGet(const GatewayTarget &target, const QString &pathAndQuery)
{
    const QString url = QStringLiteral("http://") + target.hostWithPort() + pathAndQuery;
    LinkLog::append(url);
    HttpCall call;
    // The path goes into the URL as it was built; the caller gets the answer unjudged, whether the
    // request worked or not.
    call.url = QUrl(url);
    call.timeoutMs = GatewayTimeouts::status();
    call.maxAnswerBytes = 1024 * 1024;
    const HttpAnswer a = PerformHttp(call);
    LinkLog::append(QString::fromLatin1(a.body));
    return a;
}
