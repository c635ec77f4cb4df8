#pragma once
// Dawn and dusk (civil twilight, the sun 6 degrees below the horizon) from a compact
// closed-form approximation, and the summer-time test used by every local-time text.
#include <QDateTime>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QVector>

// The astro window's shifts and the setup window's time zone.
struct AstroSettings
{
    int sunriseMove = 0; // quarter hours, -24..24
    int sunsetMove = 0;  // quarter hours, -24..24
    int gmt = 1;         // time-zone index 0..12 = GMT+0..GMT+12
};

// Morning and evening time in hours, 0 <= h < 24.
struct TwilightPair
{
    double morning = 0;
    double evening = 0;
    bool operator==(const TwilightPair &) const = default;
};

// Twilight times of day N (1..366) at latitude/longitude (degrees north/east). With
// summerTime set, days 88..297 get one hour more. On a day without twilight (polar day or
// night) the previous result `last` is returned unchanged; a successful call updates it.
TwilightPair TwilightTimes(int dayOfYear, bool summerTime, double latitude, double longitude,
                           const AstroSettings &settings, TwilightPair &last);

// The same with a fresh memory (0 and 0 when there is no twilight that day).
TwilightPair TwilightTimes(int dayOfYear, bool summerTime, double latitude, double longitude,
                           const AstroSettings &settings);

namespace Link {
// Start (last Sunday of March, 02:00) and end (last Sunday of October, 03:00) of summer
// time in a year, as local wall-clock times.
QDateTime SummerTimeStart(int year);
QDateTime SummerTimeEnd(int year);
} // namespace Link
// 1 when the local time lies between that year's start and end (both included), else 0.
int IsSummerTime(const QDateTime &localNow);

namespace Link {
// "HH:MM" of a time in hours for today's display: m = trunc(h * 60), HH = (m div 60) mod 24.
QString FormatTwilightTime(double hours);
// Today's morning and evening texts as the astro window shows them: the times of today's
// day of year (flag clear) plus the current summer-time hour, formatted as above.
QPair<QString, QString> TodayTwilightTexts(const QDateTime &localNow, double latitude, double longitude,
                                           const AstroSettings &settings);

// "HH:MM" as astro.inc writes it: trunc(h), then trunc(fraction * 60).
QString FormatAstroIncTime(double hours);
// Slider label: "+"/"-", hours and minutes of |p| quarter hours: -5 gives "-01:15".
QString ShiftLabel(int position);

// A coordinate field's text as a number: "," or "." as separator, 0 for a text that is no
// number, rounded to single precision.
double ParseCoordinate(const QString &text);
// Written back with three decimals and "." as separator.
QString FormatCoordinate(double value);

// The map page reports the chosen point in its window title: "Geocoding service " then the
// latitude, one separator character and the longitude. Returns false when the title does
// not begin so; each value is the leading run of "-", "." and digits.
bool ParseGeocodingTitle(const QString &title, QString *latitude, QString *longitude);

// Key filter of the coordinate fields: "," becomes "."; digits are accepted, "." only when
// the text has none yet; everything else is refused (backspace and paste are the field's
// business). Returns the character to insert, or a null QChar when the key is refused.
QChar FilterCoordinateKey(const QString &currentText, QChar key);

// One tick of the map-page watch: values read from the title that are longer than 2
// characters and differ from the fields replace them. Returns whether a field changed.
bool ApplyGeocodingTitle(const QString &title, QString &latitudeField, QString &longitudeField);
} // namespace Link

// Year chart of the astro window: points of the morning and evening curves for the days
// 1, 11, ... 361 at x = 50 + day - 1, y = 18 + trunc(time * 12), with summer time.
struct YearChart
{
    QVector<QPoint> morning;
    QVector<QPoint> evening;
};
namespace Link {
YearChart YearChartPoints(double latitude, double longitude, const AstroSettings &settings);
// Brightness of the hour band h (0..23) of the chart background.
int ChartBandBrightness(int hour);
} // namespace Link
