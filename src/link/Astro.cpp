/*
 * Computes dawn and dusk in decimal hours with a closed-form sun formula and turns them into texts
 * and chart points; it also decides on summer time and reads coordinate input. The longer
 * TwilightTimes does the calculation, and the display texts and the year chart are built on its
 * result. Summer time can enter by the flag of TwilightTimes or as an hour added afterwards, so a
 * caller must use only one of the two.
 */
#include "link/Astro.h"

#include <cmath>
#include <cstdlib>

namespace {
using real = long double;
constexpr real kPi = 3.14159265358979323846264338327950288L;

QString twoDigits(long long v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

QDate lastSunday(int year, int month)
{
    // Steps back from the last day of the month. A Sunday gives 7 % 7 = 0 and stays; 31 October
    // 2024 is a Thursday (4), which leads to the 27th.
    QDate d(year, month, QDate(year, month, 1).daysInMonth());
    return d.addDays(-(d.dayOfWeek() % 7)); // dayOfWeek: Monday 1 .. Sunday 7
}
} // namespace

TwilightPair TwilightTimes(int N, bool summerTime, double latitude, double longitude,
                           const AstroSettings &settings, TwilightPair &last)
{
    const real n = N;
    const real E = -0.171L * std::sin(0.0337L * n + 0.465L) - 0.1299L * std::sin(0.01787L * n - 0.168L);
    const real decl = 0.4095L * std::sin(0.016906L * (n - 80.086L));
    const real phi = real(latitude) * kPi / 180.0L;
    const real c = (std::sin(-6.0L * kPi / 180.0L) - std::sin(decl) * std::sin(phi))
        / (std::cos(phi) * std::cos(-0.30677L));
    // Written as a negated range test because NaN fails every comparison; testing for c < -1 or c
    // > 1 would let it through to acos.
    if (!(c >= -1.0L && c <= 1.0L))
        return last; // no twilight on that day at that latitude (NaN included)
    // T is half the time between dawn and dusk in hours: c = 0 gives a quarter turn, which is 6
    // hours.
    const real T = std::acos(c) * 12.0L / kPi;
    // Four minutes for each degree away from 15 degrees east: longitude 10 gives 5 * 4 / 60, so
    // both times come a third of an hour later.
    const real L = (15.0L - real(longitude)) * 4.0L / 60.0L;
    real R = 12.0L - T - E + L + 0.25L * settings.sunriseMove;
    real S = 12.0L + T - E + L + 0.25L * settings.sunsetMove;
    // These are fixed day numbers for every year, unlike IsSummerTime, which works out the real
    // change dates.
    if (summerTime && N > 87 && N < 298) {
        R += 1;
        S += 1;
    }
    // The longitude term refers to the 15 degree meridian, which is GMT+1, so index 1 must add
    // nothing here.
    R += settings.gmt - 1;
    S += settings.gmt - 1;
    // Into 0..24 h. One day's correction is all that ordinary places need; a far western
    // longitude with an eastern time zone and a large shift can go past 48 h, and the
    // remainder keeps those inside the day as well (the same result wherever one step does).
    if (!std::isfinite(R) || !std::isfinite(S))
        return last;
    R = std::fmod(R, 24.0L);
    S = std::fmod(S, 24.0L);
    // fmod keeps the sign of its first operand: -1.5 stays -1.5 and becomes 22.5 here.
    if (R < 0) R += 24;
    if (S < 0) S += 24;
    last = TwilightPair{double(R), double(S)};
    return last;
}

TwilightPair TwilightTimes(int N, bool summerTime, double latitude, double longitude,
                           const AstroSettings &settings)
{
    TwilightPair last;
    return TwilightTimes(N, summerTime, latitude, longitude, settings, last);
}

QDateTime Link::SummerTimeStart(int year)
{
    return QDateTime(lastSunday(year, 3), QTime(2, 0), Qt::UTC);
}

QDateTime Link::SummerTimeEnd(int year)
{
    return QDateTime(lastSunday(year, 10), QTime(3, 0), Qt::UTC);
}

int IsSummerTime(const QDateTime &localNow)
{
    // The EU rule for every year. Compared as wall-clock times: the local date and time are
    // taken as they read, whatever time zone the value carries.
    const QDateTime wall(localNow.date(), localNow.time(), Qt::UTC);
    const int year = localNow.date().year();
    return (wall >= Link::SummerTimeStart(year) && wall <= Link::SummerTimeEnd(year)) ? 1 : 0;
}

QString Link::FormatTwilightTime(double hours)
{
    // Works in whole minutes so that times past midnight wrap: 24.5 hours are 1470 minutes, 1470 /
    // 60 = 24 becomes 0, and the text is "00:30".
    const long long m = static_cast<long long>(std::trunc(hours * 60.0));
    long long hh = (m / 60) % 24;
    long long mm = m % 60;
    if (hh < 0) hh += 24;
    if (mm < 0) mm += 60;
    return twoDigits(hh) + QLatin1Char(':') + twoDigits(mm);
}

QPair<QString, QString> Link::TodayTwilightTexts(const QDateTime &localNow, double latitude, double longitude,
                                           const AstroSettings &settings)
{
    // The flag stays false because the hour is added below from the real date; setting it would
    // count summer time twice. The sum may pass 24, which FormatTwilightTime wraps.
    const TwilightPair t = TwilightTimes(localNow.date().dayOfYear(), false, latitude, longitude, settings);
    const int dst = IsSummerTime(localNow);
    return {Link::FormatTwilightTime(t.morning + dst), Link::FormatTwilightTime(t.evening + dst)};
}

QString Link::FormatAstroIncTime(double hours)
{
    const real h = hours;
    const real whole = std::trunc(h);
    // The hour is not wrapped at 24 as in FormatTwilightTime: 24.5 gives "24:30".
    const long long hh = static_cast<long long>(whole);
    const long long mm = static_cast<long long>(std::trunc((h - whole) * 60.0L));
    return twoDigits(hh) + QLatin1Char(':') + twoDigits(mm);
}

QString Link::ShiftLabel(int p)
{
    // The sign is written separately because it would be lost for shifts under an hour: -1 has 0
    // whole hours and must read "-00:15".
    const int q = std::abs(p) * 15;
    return QLatin1String(p >= 0 ? "+" : "-") + twoDigits(q / 60) + QLatin1Char(':') + twoDigits(q % 60);
}

double Link::ParseCoordinate(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0.0;
    return double(float(v));
}

QString Link::FormatCoordinate(double value)
{
    return QString::number(value, 'f', 3);
}

bool Link::ParseGeocodingTitle(const QString &title, QString *latitude, QString *longitude)
{
    static const QString prefix = QStringLiteral("Geocoding service ");
    if (!title.startsWith(prefix))
        return false;
    auto isNumChar = [](QChar ch) {
        return ch == QLatin1Char('-') || ch == QLatin1Char('.') || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
    };
    qsizetype i = prefix.size();
    qsizetype start = i;
    while (i < title.size() && isNumChar(title.at(i)))
        ++i;
    const QString lat = title.mid(start, i - start);
    // The separator is skipped without being checked. If the title ends right after the latitude,
    // the index now lies past the end, the next loop does not run and the longitude stays empty.
    ++i; // one separator character
    start = i;
    while (i < title.size() && isNumChar(title.at(i)))
        ++i;
    const QString lon = start < title.size() ? title.mid(start, i - start) : QString();
    if (latitude)
        *latitude = lat;
    if (longitude)
        *longitude = lon;
    return true;
}

QChar Link::FilterCoordinateKey(const QString &currentText, QChar key)
{
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    // Tested after the conversion above, so a typed comma is also refused once the text has a
    // point.
    if (key == QLatin1Char('.'))
        return currentText.contains(QLatin1Char('.')) ? QChar() : key;
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9'))
        return key;
    return QChar();
}

bool Link::ApplyGeocodingTitle(const QString &title, QString &latitudeField, QString &longitudeField)
{
    QString lat, lon;
    if (!Link::ParseGeocodingTitle(title, &lat, &lon))
        return false;
    bool changed = false;
    // Values of up to two characters, an empty one included, leave the field alone. Latitude and
    // longitude are judged separately, so one can change without the other.
    if (lat.size() > 2 && lat != latitudeField) {
        latitudeField = lat;
        changed = true;
    }
    if (lon.size() > 2 && lon != longitudeField) {
        longitudeField = lon;
        changed = true;
    }
    return changed;
}

YearChart Link::YearChartPoints(double latitude, double longitude, const AstroSettings &settings)
{
    YearChart chart;
    // Carried through the loop so that a day without twilight repeats the previous point; until
    // the first day with twilight both times are 0, which puts the points at y = 18.
    TwilightPair last;
    for (int day = 1; day <= 361; day += 10) {
        const TwilightPair t = TwilightTimes(day, true, latitude, longitude, settings, last);
        const int x = 50 + day - 1;
        chart.morning.append(QPoint(x, 18 + int(std::trunc(t.morning * 12.0))));
        chart.evening.append(QPoint(x, 18 + int(std::trunc(t.evening * 12.0))));
    }
    return chart;
}

int Link::ChartBandBrightness(int hour)
{
    // Hour 9 gives 255 - 30 = 225 and hour 10 gives 235 + 10 = 245; noon would reach 265 and is
    // capped at 255.
    int b = 255 - 10 * std::abs(12 - hour);
    if (hour >= 10 && hour <= 14)
        b += 10;
    return b > 255 ? 255 : b;
}
