// Twilight times against worked values and an independent solar-position reference, and
// the summer-time rule for 2019 to 2030.
#include <QtTest>

#include <cmath>

#include "link/Astro.h"

namespace {

constexpr double kBerlinLat = 52.5234;
constexpr double kBerlinLon = 13.4113;

// Civil twilight (sun 6 degrees below the horizon) from the NOAA general solar position
// formulas (fractional-year series for declination and equation of time). Hours in
// UTC + gmtOffset.
bool noaaTwilight(int dayOfYear, double lat, double lon, int gmtOffset, double &morning, double &evening)
{
    const double pi = 3.14159265358979323846;
    const double g = 2 * pi / 365 * (dayOfYear - 1);
    const double eqt = 229.18
        * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) - 0.014615 * std::cos(2 * g)
           - 0.040849 * std::sin(2 * g));
    const double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) - 0.006758 * std::cos(2 * g)
        + 0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
    const double phi = lat * pi / 180;
    const double cosHa = std::cos(96 * pi / 180) / (std::cos(phi) * std::cos(decl)) - std::tan(phi) * std::tan(decl);
    if (cosHa < -1 || cosHa > 1)
        return false;
    const double ha = std::acos(cosHa) * 180 / pi;
    morning = (720 - 4 * (lon + ha) - eqt) / 60 + gmtOffset;
    evening = (720 - 4 * (lon - ha) - eqt) / 60 + gmtOffset;
    return true;
}

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

class TestAstro : public QObject
{
    Q_OBJECT
private slots:
    void berlinMidsummer();
    void shiftsAndWrap();
    void noTwilightKeepsLastResult();
    void summerHourDays_data();
    void summerHourDays();
    void againstReference_data();
    void againstReference();
    void summerTime_data();
    void summerTime();
    void summerTimeRuleEveryYear();
    void formatting();
    void coordinates();
    void geocodingTitle();
    void yearChart();
    void coordinateKeys_data();
    void coordinateKeys();
    void geocodingWatch();
    void todayTexts();
};

void TestAstro::berlinMidsummer()
{
    // Worked through the formula steps by hand (double precision).
    const AstroSettings gmt1;
    const TwilightPair t = TwilightTimes(172, false, kBerlinLat, kBerlinLon, gmt1);
    QVERIFY(qAbs(t.morning - 3.035243725790268) < 1e-9);
    QVERIFY(qAbs(t.evening - 21.229866232015244) < 1e-9);
    QCOMPARE(Link::FormatTwilightTime(t.morning), QStringLiteral("03:02"));
    QCOMPARE(Link::FormatTwilightTime(t.evening), QStringLiteral("21:13"));

    const TwilightPair s = TwilightTimes(172, true, kBerlinLat, kBerlinLon, gmt1);
    QVERIFY(qAbs(s.morning - t.morning - 1) < 1e-12);
    QVERIFY(qAbs(s.evening - t.evening - 1) < 1e-12);

    // GMT+0 is one hour earlier than the formula's GMT+1.
    const TwilightPair g0 = TwilightTimes(172, false, kBerlinLat, kBerlinLon, AstroSettings{0, 0, 0});
    QVERIFY(qAbs(g0.morning - 2.035243725790268) < 1e-9);
}

void TestAstro::shiftsAndWrap()
{
    const TwilightPair base = TwilightTimes(172, false, kBerlinLat, kBerlinLon, AstroSettings{});
    const TwilightPair early = TwilightTimes(172, false, kBerlinLat, kBerlinLon, AstroSettings{24, 0, 1});
    QVERIFY(qAbs(early.morning - base.morning - 6.0) < 1e-12);
    QCOMPARE(early.evening, base.evening);

    // An evening shift of +3 h puts S at 24.23 h, which wraps to 0.23 h.
    const TwilightPair late = TwilightTimes(172, false, kBerlinLat, kBerlinLon, AstroSettings{0, 12, 1});
    QVERIFY(qAbs(late.evening - 0.2298662320152438) < 1e-9);
    QVERIFY(late.evening >= 0 && late.evening < 24);

    // Far west with an eastern time zone and both shifts at +6 h: S comes to 50.46 h and
    // still lands inside the day (one subtraction of 24 h would leave 26.46 h).
    const TwilightPair west = TwilightTimes(172, false, kBerlinLat, -170.0, AstroSettings{24, 24, 12});
    QVERIFY(qAbs(west.morning - 8.262663725790269) < 1e-9);
    QVERIFY(qAbs(west.evening - 2.4572862320152424) < 1e-9);
    // A longitude that is no number leaves the previous result.
    TwilightPair last{1.5, 2.5};
    QCOMPARE(TwilightTimes(172, false, kBerlinLat, qInf(), AstroSettings{}, last), (TwilightPair{1.5, 2.5}));

    // A negative result wraps to the previous evening's hours.
    const TwilightPair neg = TwilightTimes(172, false, kBerlinLat, kBerlinLon, AstroSettings{-24, 0, 0});
    QVERIFY(qAbs(neg.morning - (2.035243725790268 - 6 + 24)) < 1e-9);
}

void TestAstro::noTwilightKeepsLastResult()
{
    TwilightPair last;
    // Before any successful call the memory reads 0 and 0.
    const TwilightPair polar = TwilightTimes(172, false, 80.0, 10.0, AstroSettings{}, last);
    QCOMPARE(polar, TwilightPair{});
    const TwilightPair berlin = TwilightTimes(172, false, kBerlinLat, kBerlinLon, AstroSettings{}, last);
    QCOMPARE(last, berlin);
    // Midnight sun at 80 degrees north on day 172: the previous result comes back.
    QCOMPARE(TwilightTimes(172, false, 80.0, 10.0, AstroSettings{}, last), berlin);
    // Polar night in January as well.
    QCOMPARE(TwilightTimes(1, false, 80.0, 10.0, AstroSettings{}, last), berlin);
}

void TestAstro::summerHourDays_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("shifted");
    QTest::newRow("87") << 87 << false;
    QTest::newRow("88") << 88 << true;
    QTest::newRow("297") << 297 << true;
    QTest::newRow("298") << 298 << false;
    QTest::newRow("1") << 1 << false;
}

void TestAstro::summerHourDays()
{
    QFETCH(int, day);
    QFETCH(bool, shifted);
    const TwilightPair a = TwilightTimes(day, false, kBerlinLat, kBerlinLon, AstroSettings{});
    const TwilightPair b = TwilightTimes(day, true, kBerlinLat, kBerlinLon, AstroSettings{});
    QVERIFY(qAbs(b.morning - a.morning - (shifted ? 1.0 : 0.0)) < 1e-12);
    QVERIFY(qAbs(b.evening - a.evening - (shifted ? 1.0 : 0.0)) < 1e-12);
}

void TestAstro::againstReference_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("gmt");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("toleranceMinutes");
    // The approximation divides by a fixed cos(-0.30677) instead of cos(declination), and
    // its equation of time and declination are short series. It stays within a few minutes
    // of the reference for most of the year; around the June solstice it drifts by up to
    // about ten minutes at 52-54 degrees north (Berlin 9.9, Hamburg 10.7 minutes on day
    // 172), less further south. The gateway expects exactly this formula, so the tolerance
    // follows the season rather than the formula being improved.
    const struct { const char *name; double lat, lon; int gmt; } places[] = {
        {"Berlin", kBerlinLat, kBerlinLon, 1},
        {"Munich", 48.1374, 11.5755, 1},
        {"Hamburg", 53.55, 9.99, 1},
        {"Madrid", 40.4168, -3.7038, 1},
        {"Athens", 37.98, 23.73, 2},
    };
    for (const auto &p : places) {
        for (int day : {1, 45, 80, 120, 172, 200, 266, 300, 355}) {
            // Worst case over the five places: midsummer 10.7, winter solstice and New
            // Year 5.5, the rest at most 4.3 minutes.
            const double tolerance = day == 172 ? 11.0 : (day == 1 || day == 355) ? 6.0 : 4.5;
            QTest::addRow("%s day %d", p.name, day) << p.lat << p.lon << p.gmt << day << tolerance;
        }
    }
}

void TestAstro::againstReference()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, gmt);
    QFETCH(int, day);
    QFETCH(double, toleranceMinutes);
    double refMorning = 0, refEvening = 0;
    QVERIFY(noaaTwilight(day, lat, lon, gmt, refMorning, refEvening));
    const TwilightPair t = TwilightTimes(day, false, lat, lon, AstroSettings{0, 0, gmt});
    const double dm = (t.morning - refMorning) * 60;
    const double de = (t.evening - refEvening) * 60;
    QVERIFY2(qAbs(dm) <= toleranceMinutes, qPrintable(QStringLiteral("morning off by %1 min").arg(dm)));
    QVERIFY2(qAbs(de) <= toleranceMinutes, qPrintable(QStringLiteral("evening off by %1 min").arg(de)));
}

void TestAstro::summerTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("summer");
    // Last Sundays of March and October, 2019 to 2030.
    const int starts[][2] = {{2019, 31}, {2020, 29}, {2021, 28}, {2022, 27}, {2023, 26}, {2024, 31},
                             {2025, 30}, {2026, 29}, {2027, 28}, {2028, 26}, {2029, 25}, {2030, 31}};
    const int ends[] = {27, 25, 31, 30, 29, 27, 26, 25, 31, 29, 28, 27};
    for (int i = 0; i < 12; ++i) {
        const int y = starts[i][0];
        const int s = starts[i][1];
        const int e = ends[i];
        QTest::addRow("%d start minus 1 s", y) << local(y, 3, s, 1, 59, 59) << 0;
        QTest::addRow("%d start", y) << local(y, 3, s, 2, 0) << 1;
        QTest::addRow("%d day before start", y) << local(y, 3, s - 1, 12, 0) << 0;
        QTest::addRow("%d midsummer", y) << local(y, 7, 1, 12, 0) << 1;
        QTest::addRow("%d end", y) << local(y, 10, e, 3, 0) << 1;
        QTest::addRow("%d end plus 1 s", y) << local(y, 10, e, 3, 0, 1) << 0;
        QTest::addRow("%d December", y) << local(y, 12, 1, 12, 0) << 0;
    }
}

void TestAstro::summerTime()
{
    QFETCH(QDateTime, now);
    QFETCH(int, summer);
    QCOMPARE(IsSummerTime(now), summer);
}

void TestAstro::summerTimeRuleEveryYear()
{
    // Every start and end is a Sunday in the last week of its month, also far ahead.
    for (int y = 2019; y <= 2100; ++y) {
        const QDate s = Link::SummerTimeStart(y).date();
        const QDate e = Link::SummerTimeEnd(y).date();
        QCOMPARE(s.dayOfWeek(), 7);
        QCOMPARE(e.dayOfWeek(), 7);
        QCOMPARE(s.month(), 3);
        QCOMPARE(e.month(), 10);
        QVERIFY(s.day() >= 25);
        QVERIFY(e.day() >= 25);
        QCOMPARE(Link::SummerTimeStart(y).time(), QTime(2, 0));
        QCOMPARE(Link::SummerTimeEnd(y).time(), QTime(3, 0));
    }
}

void TestAstro::formatting()
{
    QCOMPARE(Link::FormatTwilightTime(0.2298662320152438), QStringLiteral("00:13"));
    QCOMPARE(Link::FormatTwilightTime(24.3), QStringLiteral("00:18")); // hours taken mod 24
    QCOMPARE(Link::FormatTwilightTime(23.999), QStringLiteral("23:59"));
    QCOMPARE(Link::FormatAstroIncTime(7.5), QStringLiteral("07:30"));
    QCOMPARE(Link::FormatAstroIncTime(21.229866232015244), QStringLiteral("21:13"));
    QCOMPARE(Link::FormatAstroIncTime(0.0), QStringLiteral("00:00"));
    QCOMPARE(Link::FormatAstroIncTime(9.999999), QStringLiteral("09:59"));
    QCOMPARE(Link::ShiftLabel(-5), QStringLiteral("-01:15"));
    QCOMPARE(Link::ShiftLabel(24), QStringLiteral("+06:00"));
    QCOMPARE(Link::ShiftLabel(0), QStringLiteral("+00:00"));
    QCOMPARE(Link::ShiftLabel(-24), QStringLiteral("-06:00"));
    QCOMPARE(Link::ShiftLabel(3), QStringLiteral("+00:45"));
}

void TestAstro::coordinates()
{
    QCOMPARE(Link::ParseCoordinate(QStringLiteral("52.5234")), double(float(52.5234)));
    QCOMPARE(Link::ParseCoordinate(QStringLiteral("52,5234")), double(float(52.5234)));
    QCOMPARE(Link::ParseCoordinate(QStringLiteral("-3.7")), double(float(-3.7)));
    QCOMPARE(Link::ParseCoordinate(QStringLiteral("abc")), 0.0);
    QCOMPARE(Link::ParseCoordinate(QString()), 0.0);
    QCOMPARE(Link::FormatCoordinate(Link::ParseCoordinate(QStringLiteral("52,5234"))), QStringLiteral("52.523"));
    QCOMPARE(Link::FormatCoordinate(Link::ParseCoordinate(QStringLiteral("13.4116"))), QStringLiteral("13.412"));
}

void TestAstro::geocodingTitle()
{
    QString lat, lon;
    QVERIFY(Link::ParseGeocodingTitle(QStringLiteral("Geocoding service 48.1374,11.5755 - Browser"), &lat, &lon));
    QCOMPARE(lat, QStringLiteral("48.1374"));
    QCOMPARE(lon, QStringLiteral("11.5755"));
    QVERIFY(Link::ParseGeocodingTitle(QStringLiteral("Geocoding service -33.87;151.21"), &lat, &lon));
    QCOMPARE(lat, QStringLiteral("-33.87"));
    QCOMPARE(lon, QStringLiteral("151.21"));
    QVERIFY(Link::ParseGeocodingTitle(QStringLiteral("Geocoding service "), &lat, &lon));
    QCOMPARE(lat, QString());
    QCOMPARE(lon, QString());
    QVERIFY(!Link::ParseGeocodingTitle(QStringLiteral("Some other page"), &lat, &lon));
}

void TestAstro::yearChart()
{
    const YearChart c = Link::YearChartPoints(kBerlinLat, kBerlinLon, AstroSettings{});
    QCOMPARE(c.morning.size(), 37); // days 1, 11, ... 361
    QCOMPARE(c.evening.size(), 37);
    QCOMPARE(c.morning.first(), QPoint(50, 108)); // day 1: 07:32 -> 18 + 90
    QCOMPARE(c.evening.first(), QPoint(50, 219)); // 16:48
    QCOMPARE(c.morning.at(17), QPoint(220, 66));  // day 171 with summer time: 04:01
    QCOMPARE(c.evening.at(17), QPoint(220, 284)); // 22:13
    QCOMPARE(c.morning.last().x(), 410);

    QCOMPARE(Link::ChartBandBrightness(12), 255);
    QCOMPARE(Link::ChartBandBrightness(10), 245);
    QCOMPARE(Link::ChartBandBrightness(11), 255);
    QCOMPARE(Link::ChartBandBrightness(14), 245);
    QCOMPARE(Link::ChartBandBrightness(15), 225);
    QCOMPARE(Link::ChartBandBrightness(9), 225);
    QCOMPARE(Link::ChartBandBrightness(0), 135);
}

void TestAstro::coordinateKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("inserted"); // empty: refused
    QTest::newRow("digit") << "52" << "5" << "5";
    QTest::newRow("comma becomes dot") << "52" << "," << ".";
    QTest::newRow("first dot") << "52" << "." << ".";
    QTest::newRow("second dot refused") << "52.5" << "." << "";
    QTest::newRow("second comma refused") << "52.5" << "," << "";
    QTest::newRow("letter refused") << "52" << "a" << "";
    QTest::newRow("minus refused") << "" << "-" << "";
    QTest::newRow("blank refused") << "1" << " " << "";
}

void TestAstro::coordinateKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, inserted);
    const QChar c = Link::FilterCoordinateKey(text, key.at(0));
    QCOMPARE(c.isNull() ? QString() : QString(c), inserted);
}

void TestAstro::geocodingWatch()
{
    QString lat = QStringLiteral("52.523"), lon = QStringLiteral("13.411");
    QVERIFY(Link::ApplyGeocodingTitle(QStringLiteral("Geocoding service 48.1374,11.5755"), lat, lon));
    QCOMPARE(lat, QStringLiteral("48.1374"));
    QCOMPARE(lon, QStringLiteral("11.5755"));
    // The same title again changes nothing.
    QVERIFY(!Link::ApplyGeocodingTitle(QStringLiteral("Geocoding service 48.1374,11.5755"), lat, lon));
    // Values of 2 characters or less are ignored; another title is no map page at all.
    QVERIFY(!Link::ApplyGeocodingTitle(QStringLiteral("Geocoding service 4.,1"), lat, lon));
    QVERIFY(!Link::ApplyGeocodingTitle(QStringLiteral("Maps 1.234,5.678"), lat, lon));
    QCOMPARE(lat, QStringLiteral("48.1374"));
    QVERIFY(Link::ApplyGeocodingTitle(QStringLiteral("Geocoding service 48.1374,9.99"), lat, lon));
    QCOMPARE(lon, QStringLiteral("9.99"));
}

void TestAstro::todayTexts()
{
    // 21 June 2026 is day 172 and in summer time: one hour on both.
    const auto summer = Link::TodayTwilightTexts(local(2026, 6, 21, 12, 0), kBerlinLat, kBerlinLon, AstroSettings{});
    QCOMPARE(summer.first, QStringLiteral("04:02"));
    QCOMPARE(summer.second, QStringLiteral("22:13"));
    // 1 January: no summer hour.
    const auto winter = Link::TodayTwilightTexts(local(2027, 1, 1, 12, 0), kBerlinLat, kBerlinLon, AstroSettings{});
    QCOMPARE(winter.first, QStringLiteral("07:32"));
    QCOMPARE(winter.second, QStringLiteral("16:48"));
}

QTEST_GUILESS_MAIN(TestAstro)
#include "test_astro.moc"
