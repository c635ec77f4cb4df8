// TForm10 "Astrofunktion" and TForm7 "Pronto Code Tabelle" offscreen: the year chart's
// points and pixels against the twilight times, today's times on a fixed date, the shifts
// stored only on OK, the coordinate fields (key filter and write-back), the map-page watch
// through its window-list seam, and the code table of a configuration.
#include "ElidedTexts.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Settings.h"
#include "link/Astro.h"
#include "link/ProntoTable.h"
#include "link/ui/TForm10.h"
#include "link/ui/TForm7.h"
#include "model/Configuration.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {
// Noon is the default hour, far from the night hours at which summer time usually switches, so a
// test picks its season by the date alone.
QDateTime local(int y, int mo, int d, int h = 12, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// The chart's vertical scale: hour 0 lies at y = 18 and an hour is 12 pixels high. Fractions of a
// pixel are cut off, not rounded: 5.99 hours give 71.88, so y = 18 + 71 = 89.
int chartY(double hours)
{
    return 18 + int(std::trunc(hours * 12.0));
}

// The folder is made on demand, because saving a picture does not create missing folders.
QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}
} // namespace

// Each test sets up settings and configuration, calls makeWindow() with a fixed time and then
// works on the real controls, found by object name. Clock, time zone, browser and the list of
// other windows are replaced by hooks, so results do not depend on the day or the desktop.
// Expected times come from the same functions the window's results are compared with: the tests
// check display, storage and wiring, not the astronomy itself.
class TestAstroWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chartFollowsTwilightTimes_data();
    void chartFollowsTwilightTimes();
    void todayLabels_data();
    void todayLabels();
    void shiftsStoredOnOkOnly();
    void coordinatesKeptOnOkOnly_data();
    void coordinatesKeptOnOkOnly();
    void coordinatesWrittenBack_data();
    void coordinatesWrittenBack();
    void keyFilter_data();
    void keyFilter();
    void mapsNotConfigured();
    void mapWatch();
    void prontoTable();

private:
    template <class T>
    T *find(QWidget *w, const char *name)
    {
        // The class has to match as well as the object name; a mismatch gives the warning and a
        // null pointer.
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }
    void makeWindow(const QDateTime &now);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<TForm10> m_form;
    // Read by the timeZone hook at the moment of the call, so a test sets it before the window
    // calculates.
    int m_zone = 1;
};

// Qt Test runs this before every test and every data row. The new settings folder keeps shifts and
// the map address stored by one row from reaching the next.
void TestAstroWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppPaths::setSettingsFolderForTesting(m_dir->path());
    m_cfg = std::make_unique<Configuration>();
    m_zone = 1;
}

// The window was given references to the clock and the configuration, so it goes first. The
// temporary folder goes last, since its destructor deletes the files.
void TestAstroWindow::cleanup()
{
    m_form.reset();
    m_clock.reset();
    m_cfg.reset();
    m_dir.reset();
}

// Creates the window but does not show it. Stored settings and coordinates must be in place before
// show(), and a test that needs other hooks replaces them after this call.
void TestAstroWindow::makeWindow(const QDateTime &now)
{
    m_clock = std::make_unique<FixedClock>(now);
    m_form = std::make_unique<TForm10>(*m_cfg);
    m_form->setClock(*m_clock);
    m_form->timeZone = [this] { return m_zone; };
    // QFAIL leaves just this lambda, but it still marks the running test as failed.
    m_form->openUrl = [](const QUrl &) { QFAIL("the browser is opened only by the map test"); };
    // With no foreign windows and an empty placement hook, nothing on the desktop is read or
    // moved.
    m_form->listWindows = [] { return QList<ForeignWindow>(); };
    m_form->placeWindow = [](quintptr, const QRect &) {};
}

void TestAstroWindow::chartFollowsTwilightTimes_data()
{
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<int>("sunriseMove");
    QTest::addColumn<int>("sunsetMove");
    QTest::addColumn<int>("zone");
    QTest::newRow("Berlin") << QStringLiteral("52.523") << QStringLiteral("13.411") << 0 << 0 << 1;
    // Shifts count quarter hours: -5 is 1 h 15 min earlier, 8 is 2 h later. Different values for
    // morning and evening reveal a mix-up of the two.
    QTest::newRow("Munich, shifted") << QStringLiteral("48.137") << QStringLiteral("11.575") << -5 << 8 << 1;
    QTest::newRow("Athens zone") << QStringLiteral("37.983") << QStringLiteral("23.727") << 0 << 0 << 2;
}

void TestAstroWindow::chartFollowsTwilightTimes()
{
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(int, sunriseMove);
    QFETCH(int, sunsetMove);
    QFETCH(int, zone);
    Settings s;
    s.setSunriseMove(sunriseMove);
    s.setSunsetMove(sunsetMove);
    m_zone = zone;
    m_cfg->latitude = latitude;
    m_cfg->longitude = longitude;
    makeWindow(local(2024, 6, 20)); // day 172, summer time
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    const double lat = Link::ParseCoordinate(latitude), lon = Link::ParseCoordinate(longitude);
    const AstroSettings astro{sunriseMove, sunsetMove, zone};
    const AstroChartModel &model = m_form->chartModel();
    // One point for every tenth day: (361 - 1) / 10 + 1 = 37.
    QCOMPARE(model.curves.morning.size(), 37); // days 1, 11, ... 361
    QCOMPARE(model.curves.evening.size(), 37);
    // Points of the model are used below as pixel positions in this picture, so the size check
    // comes first: a scaled picture would shift them all.
    const QImage picture = m_form->chart()->grab().toImage();
    QCOMPARE(picture.size(), QSize(440, 334));
    // The days are all of the form 1 + 10 * i, so they hit a point of the curve exactly: day 41 is
    // index 4 at x = 50 + 40 = 90. They also keep well away from today's dots at x = 222, which
    // could cover the curve.
    for (int day : {1, 41, 101, 251, 301, 361}) {
        const TwilightPair t = TwilightTimes(day, true, lat, lon, astro);
        const int i = (day - 1) / 10;
        QCOMPARE(model.curves.morning.at(i), QPoint(50 + day - 1, chartY(t.morning)));
        QCOMPARE(model.curves.evening.at(i), QPoint(50 + day - 1, chartY(t.evening)));
        QCOMPARE(picture.pixelColor(model.curves.morning.at(i)), QColor(112, 255, 112));
        QCOMPARE(picture.pixelColor(model.curves.evening.at(i)), QColor(160, 160, 255));
    }
    // Today's dots: today's times (no summer-time flag) plus the summer-time hour.
    const TwilightPair today = TwilightTimes(172, false, lat, lon, astro);
    // A dot stands at 50 + day, one column right of the 50 + day - 1 that the curves use for the
    // same day.
    QCOMPARE(model.todayMorning, QPoint(50 + 172, chartY(today.morning + 1)));
    QCOMPARE(model.todayEvening, QPoint(50 + 172, chartY(today.evening + 1)));
    QCOMPARE(picture.pixelColor(model.todayMorning), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(model.todayEvening), QColor(Qt::red));
    // Background: white margin, the night band darker than the noon band.
    QCOMPARE(picture.pixelColor(445 - 10, 5), QColor(Qt::white));
    // With 12 pixels to the hour, y = 24 is half past midnight and y = 168 is half past twelve at
    // noon.
    QVERIFY(picture.pixelColor(60, 18 + 6).lightness() < picture.pixelColor(60, 18 + 12 * 12 + 6).lightness());
    QCOMPARE(model.months.size(), 12);
    // The index counts from 0, so 9 is October, with its German short form.
    QCOMPARE(model.months.at(9), QStringLiteral("Okt"));
    // One row is enough for the screenshot; the others would overwrite the same file.
    if (QByteArray(QTest::currentDataTag()) == "Berlin") {
        QCOMPARE(ElidedTexts::shownNow(m_form.get()), QStringList());
        QVERIFY(m_form->grab().save(screenshotDir() + QStringLiteral("/astro.png")));
    }
}

// summerHour is the hour the label must add to the calculated time: 0 on the January date, 1 on
// the July date.
void TestAstroWindow::todayLabels_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("summerHour");
    QTest::newRow("winter") << local(2024, 1, 15) << 0 << 0;
    QTest::newRow("winter, shifted") << local(2024, 1, 15) << 4 << 0;
    QTest::newRow("summer") << local(2024, 7, 1) << 0 << 1;
    QTest::newRow("summer, shifted back") << local(2024, 7, 1) << -6 << 1;
}

void TestAstroWindow::todayLabels()
{
    QFETCH(QDateTime, now);
    QFETCH(int, shift);
    QFETCH(int, summerHour);
    // Sunset gets the opposite sign, so labels or settings that were swapped would show: a shift
    // of 4 moves the morning one hour later and the evening one hour earlier. Both are stored
    // before the window is made.
    Settings().setSunriseMove(shift);
    Settings().setSunsetMove(-shift);
    makeWindow(now);
    m_form->show();
    // No coordinates are set here, so the configuration's default place is used.
    const double lat = Link::ParseCoordinate(m_cfg->latitude), lon = Link::ParseCoordinate(m_cfg->longitude);
    const TwilightPair t = TwilightTimes(now.date().dayOfYear(), false, lat, lon, AstroSettings{shift, -shift, 1});
    // The default settings are the unshifted reference. The last comparison holds only while their
    // zone equals the 1 used above.
    const TwilightPair plain = TwilightTimes(now.date().dayOfYear(), false, lat, lon, AstroSettings{});
    QCOMPARE(find<QLabel>(m_form.get(), "LB_Sunrise")->text(),
             QStringLiteral("Heute: ") + Link::FormatTwilightTime(t.morning + summerHour));
    QCOMPARE(find<QLabel>(m_form.get(), "LB_Sunset")->text(),
             QStringLiteral("Heute: ") + Link::FormatTwilightTime(t.evening + summerHour));
    // The shift moves today's time by quarter hours.
    QCOMPARE(t.morning - plain.morning, 0.25 * shift);
}

// Moves both sliders twice, leaving once with Cancel and once with OK. The window object stays the
// same throughout, so show() has to load the stored values again.
void TestAstroWindow::shiftsStoredOnOkOnly()
{
    makeWindow(local(2024, 3, 1));
    m_form->show();
    auto *sunrise = find<QSlider>(m_form.get(), "TB_Sunrise");
    auto *sunset = find<QSlider>(m_form.get(), "TB_Sunset");
    // 24 quarter hours either way allow a shift of up to six hours.
    QCOMPARE(sunrise->minimum(), -24);
    QCOMPARE(sunrise->maximum(), 24);
    const QString before = find<QLabel>(m_form.get(), "LB_Sunrise")->text();
    // -5 quarter hours are -75 minutes, shown as -01:15; 24 are 360 minutes, shown as +06:00.
    sunrise->setValue(-5);
    sunset->setValue(24);
    QCOMPARE(find<QLabel>(m_form.get(), "LB_SunriseMove")->text(), QStringLiteral("-01:15"));
    QCOMPARE(find<QLabel>(m_form.get(), "LB_SunsetMove")->text(), QStringLiteral("+06:00"));
    QVERIFY(find<QLabel>(m_form.get(), "LB_Sunrise")->text() != before); // redrawn on the change

    QTest::mouseClick(find<QPushButton>(m_form.get(), "BT_Cancel"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    const IniFile ini = IniFile::harbix();
    // An empty text means that Cancel left no value at all, not even a 0.
    QCOMPARE(ini.readString(QStringLiteral("Config"), QStringLiteral("SunriseMove")), QString());
    m_form->show();
    QCOMPARE(sunrise->value(), 0); // the stored shift again
    QCOMPARE(find<QLabel>(m_form.get(), "LB_Sunrise")->text(), before);

    sunrise->setValue(-5);
    sunset->setValue(24);
    // Made after the first round, so the earlier Cancel cannot take part in the count.
    QSignalSpy accepted(m_form.get(), &QDialog::accepted);
    QTest::mouseClick(find<QPushButton>(m_form.get(), "BT_OK"), Qt::LeftButton);
    QCOMPARE(accepted.size(), 1);
    QVERIFY(!m_form->isVisible());
    // The same IniFile object was made before OK was clicked, so its reads have to see values
    // written later.
    QCOMPARE(ini.readInteger(QStringLiteral("Config"), QStringLiteral("SunriseMove")), -5);
    QCOMPARE(ini.readInteger(QStringLiteral("Config"), QStringLiteral("SunsetMove")), 24);
}

void TestAstroWindow::coordinatesKeptOnOkOnly_data()
{
    QTest::addColumn<QString>("closeWith"); // a button's name, or "Escape"
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK") << QStringLiteral("BT_OK") << true;
    QTest::newRow("Abbrechen") << QStringLiteral("BT_Cancel") << false;
    QTest::newRow("Escape") << QStringLiteral("Escape") << false;
}

// Return puts a typed coordinate into the configuration at once, before the window is closed.
// Cancel and Escape therefore have to put the old values back, while OK leaves the new ones.
void TestAstroWindow::coordinatesKeptOnOkOnly()
{
    QFETCH(QString, closeWith);
    QFETCH(bool, kept);
    // These differ from the default place and from the typed values, so a restored value cannot be
    // mistaken for either.
    m_cfg->latitude = QStringLiteral("50.110");
    m_cfg->longitude = QStringLiteral("8.682");
    makeWindow(local(2024, 3, 1));
    m_form->show();
    m_form->activateWindow();
    // Focus moves to a field only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *lat = find<QLineEdit>(m_form.get(), "ED_Latitude");
    auto *lon = find<QLineEdit>(m_form.get(), "ED_Longitude");
    for (QLineEdit *e : {lat, lon}) {
        e->setFocus();
        // The old text has to be replaced: 50.110 already has the six characters the key filter
        // allows, so further digits would be refused.
        e->selectAll();
        QTest::keyClicks(e, e == lat ? QStringLiteral("48.137") : QStringLiteral("11.575"));
        QTest::keyClick(e, Qt::Key_Return);
    }
    QCOMPARE(m_cfg->latitude, QStringLiteral("48.137")); // the chart already shows the new place
    // Escape goes to the dialog itself, which must treat it like Cancel.
    if (closeWith == QLatin1String("Escape"))
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(find<QPushButton>(m_form.get(), closeWith.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_cfg->latitude, kept ? QStringLiteral("48.137") : QStringLiteral("50.110"));
    QCOMPARE(m_cfg->longitude, kept ? QStringLiteral("11.575") : QStringLiteral("8.682"));
    // Opened again, the window shows what the configuration holds.
    m_form->show();
    QCOMPARE(lat->text(), m_cfg->latitude);
    QCOMPARE(lon->text(), m_cfg->longitude);
}

void TestAstroWindow::coordinatesWrittenBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter"); // else by leaving the field
    QTest::addColumn<QString>("shown");
    // The text is rounded to three decimals: 48.1374 becomes 48.137.
    QTest::newRow("four decimals, Enter") << QStringLiteral("48.1374") << true << QStringLiteral("48.137");
    QTest::newRow("comma, leaving") << QStringLiteral("7,5") << false << QStringLiteral("7.500");
    // A text that is no number counts as 0 and is written back as such.
    QTest::newRow("no number") << QStringLiteral("..") << true << QStringLiteral("0.000");
    // Rounded by the size of the fraction: -33.8688 becomes -33.869.
    QTest::newRow("negative") << QStringLiteral("-33.8688") << false << QStringLiteral("-33.869");
}

void TestAstroWindow::coordinatesWrittenBack()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QString, shown);
    makeWindow(local(2024, 3, 1));
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *lat = find<QLineEdit>(m_form.get(), "ED_Latitude");
    auto *lon = find<QLineEdit>(m_form.get(), "ED_Longitude");
    QCOMPARE(lat->text(), QStringLiteral("52.523")); // the default, shown with three decimals
    lat->setFocus();
    // setText() goes past the key filter, which would refuse the minus sign and more than six
    // characters. The limit cannot be the field's maximum length, because that would cut this text
    // too: -33.8688 would end as -33.86.
    lat->setText(typed); // as pasted
    // The other way to commit is losing the focus, which is why the window had to be active first.
    if (byEnter)
        QTest::keyClick(lat, Qt::Key_Return);
    else
        lon->setFocus();
    QCOMPARE(lat->text(), shown);
    // The configuration gets the same rounded text as the field, not what was typed.
    QCOMPARE(m_cfg->latitude, shown);
    QCOMPARE(m_cfg->longitude, QStringLiteral("13.411"));
    QVERIFY(m_form->isVisible()); // Enter does not close the window
    // The chart follows the new latitude.
    const YearChart expected = Link::YearChartPoints(Link::ParseCoordinate(shown), Link::ParseCoordinate(QStringLiteral("13.411")), AstroSettings{});
    // The expected curve is calculated from the rounded text, so chart and field describe the same
    // place.
    QCOMPARE(m_form->chartModel().curves.morning, expected.morning);
}

void TestAstroWindow::keyFilter_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    // A comma is turned into a point as it is typed.
    QTest::newRow("digits and comma") << QStringLiteral("12,5") << QStringLiteral("12.5") << true;
    // Refusing a key does not end the input: the second point is dropped and the 3 still follows.
    QTest::newRow("second separator refused") << QStringLiteral("1.2.3") << QStringLiteral("1.23") << true;
    // A minus sign cannot be typed; a southern latitude gets in by setting the text, as in
    // coordinatesWrittenBack.
    QTest::newRow("letters and sign refused") << QStringLiteral("a-7b") << QStringLiteral("7") << true;
    QTest::newRow("six characters at most") << QStringLiteral("1234567") << QStringLiteral("123456") << true;
    // Refused keys must not mark the configuration as changed.
    QTest::newRow("nothing accepted") << QStringLiteral("x- ") << QString() << false;
}

void TestAstroWindow::keyFilter()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(bool, changed);
    makeWindow(local(2024, 3, 1));
    m_form->show();
    auto *lat = find<QLineEdit>(m_form.get(), "ED_Latitude");
    lat->clear();
    // Reset after clearing the field, so that only the typed keys can set the mark.
    m_cfg->clearChanged();
    QTest::keyClicks(lat, keys);
    QCOMPARE(lat->text(), text);
    // The mark is set by typing alone; no Return was pressed and the field was not left.
    QCOMPARE(m_cfg->isChanged(), changed);
    // Backspace is an accepted key as well.
    m_cfg->clearChanged();
    lat->setText(QStringLiteral("12"));
    QTest::keyClick(lat, Qt::Key_End);
    QTest::keyClick(lat, Qt::Key_Backspace);
    QCOMPARE(lat->text(), QStringLiteral("1"));
    QVERIFY(m_cfg->isChanged());
}

// The fresh settings folder holds no map address, so the button is disabled and says why. Hiding
// and showing the window is enough to take over a new address.
void TestAstroWindow::mapsNotConfigured()
{
    makeWindow(local(2024, 3, 1));
    m_form->show();
    auto *maps = find<QPushButton>(m_form.get(), "BT_GoogleMaps");
    QVERIFY(!maps->isEnabled());
    QCOMPARE(maps->text(), QStringLiteral("Kartenseite nicht eingerichtet"));
    QCOMPARE(ElidedTexts::shownNow(m_form.get()), QStringList());
    m_form->hide();
    Settings().setMapsUrl(QStringLiteral("http://127.0.0.1:9/maps.htm"));
    m_form->show(); // the setting is read again
    QVERIFY(maps->isEnabled());
    QCOMPARE(maps->text(), QStringLiteral("Google Maps"));
}

// Follows the watch from start to end. The button opens the page and starts the timer; each tick
// searches the window titles for a reported point, takes it over and locks the fields while the
// map window exists. The list of windows is a local variable that the test changes between ticks.
void TestAstroWindow::mapWatch()
{
    Settings().setMapsUrl(QStringLiteral("http://127.0.0.1:9/maps.htm"));
    makeWindow(local(2024, 3, 1));
    QList<QUrl> opened;
    QList<ForeignWindow> windows;
    QList<QPair<quintptr, QRect>> placed;
    // The hooks take the local lists by reference, so the next tick sees a changed list. The watch
    // has to end before this function returns, which reject() does below.
    m_form->openUrl = [&](const QUrl &url) { opened << url; };
    m_form->listWindows = [&] { return windows; };
    m_form->placeWindow = [&](quintptr handle, const QRect &frame) { placed << qMakePair(handle, frame); };
    m_form->show();
    auto *lat = find<QLineEdit>(m_form.get(), "ED_Latitude");
    auto *lon = find<QLineEdit>(m_form.get(), "ED_Longitude");
    QVERIFY(!m_form->mapWatchRunning());
    QTest::mouseClick(find<QPushButton>(m_form.get(), "BT_GoogleMaps"), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/maps.htm"))});
    QVERIFY(m_form->mapWatchRunning());

    // The browser has not opened the page yet: the fields stay usable.
    windows = {ForeignWindow{7, QStringLiteral("Neuer Tab")}};
    // Runs a tick directly instead of waiting for the timer.
    m_form->TI_MapsTimer();
    QVERIFY(lat->isEnabled());
    QVERIFY(placed.isEmpty());

    // The page reports a point: fields disabled, browser placed once beside the window.
    m_cfg->clearChanged();
    // The point stands in the middle of the title, after a fixed text and before what the browser
    // adds.
    windows << ForeignWindow{42, QStringLiteral("Geocoding service 48.1374,11.5755 - Browser")};
    QTRY_COMPARE_WITH_TIMEOUT(placed.size(), 1, 3000); // the 500 ms timer runs the same tick
    QVERIFY(!lat->isEnabled());
    QVERIFY(!lon->isEnabled());
    const QRect own = m_form->frameGeometry();
    QCOMPARE(placed.at(0).first, quintptr(42));
    // For a frame at 100,100 of 500 x 400 the browser goes to 604,96 with 508 x 408: right of the
    // window with a gap of 4, and 4 higher.
    QCOMPARE(placed.at(0).second, QRect(own.x() + own.width() + 4, own.y() - 4, own.width() + 8, own.height() + 8));
    // The expected texts are calculated, because 11.5755 lies on the edge between two roundings to
    // three decimals.
    QCOMPARE(lat->text(), Link::FormatCoordinate(Link::ParseCoordinate(QStringLiteral("48.1374"))));
    QCOMPARE(lon->text(), Link::FormatCoordinate(Link::ParseCoordinate(QStringLiteral("11.5755"))));
    QCOMPARE(m_cfg->latitude, lat->text());
    QVERIFY(m_cfg->isChanged());
    QCOMPARE(m_form->chartModel().curves.morning,
             Link::YearChartPoints(Link::ParseCoordinate(lat->text()), Link::ParseCoordinate(lon->text()), AstroSettings{}).morning);

    // The same point again is no edit; the window is placed only once.
    m_cfg->clearChanged();
    // The title is unchanged, so this tick must neither write the point again nor move the
    // browser, which the user may have placed elsewhere.
    m_form->TI_MapsTimer();
    QCOMPARE(placed.size(), 1);
    QVERIFY(!m_cfg->isChanged());

    // Values of two characters or less are ignored.
    windows[1].title = QStringLiteral("Geocoding service 1,2");
    m_form->TI_MapsTimer();
    QCOMPARE(m_cfg->latitude, QStringLiteral("48.137"));

    // The map window closed: the fields are usable again; closing the window ends the watch.
    windows.removeLast();
    m_form->TI_MapsTimer();
    QVERIFY(lat->isEnabled());
    QVERIFY(lon->isEnabled());
    m_form->reject();
    QVERIFY(!m_form->mapWatchRunning());
}

// The table lists manual scenes in tree order, not by number, with three lines to a scene:
// heading, code and a blank line. The time trigger between the two manual scenes must leave no
// trace.
void TestAstroWindow::prontoTable()
{
    TTreeData named;
    named.kind = nkManual;
    named.sceneNumber = 3;
    named.text = QStringLiteral("Kino");
    // The copy keeps the manual kind; without a name the heading is made from the scene number,
    // here "Taste 1:".
    TTreeData unnamed = named;
    unnamed.sceneNumber = 1;
    unnamed.text.clear();
    TTreeData timer;
    timer.kind = nkTimeTrigger;
    timer.text = QStringLiteral("Morgens");
    m_cfg->scenes.appendChild(named);
    m_cfg->scenes.appendChild(timer);
    m_cfg->scenes.appendChild(unnamed);
    TForm7 form(*m_cfg);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *memo = find<QPlainTextEdit>(&form, "MM_Hexcode");
    const QStringList lines = memo->toPlainText().split(u'\n');
    QCOMPARE(lines.mid(0, 6), QStringList({QStringLiteral("Kino:"), Link::ProntoSceneCode(3), QString(),
                                           QStringLiteral("Taste 1:"), Link::ProntoSceneCode(1), QString()}));
    QVERIFY(lines.at(1).endsWith(QStringLiteral(" 005F 076C"))); // three ones: odd parity
    // A code line is shown whole.
    QVERIFY(memo->viewport()->width() >= memo->fontMetrics().horizontalAdvance(lines.at(1)));
    QCOMPARE(ElidedTexts::shownNow(&form), QStringList());
    QVERIFY(form.grab().save(screenshotDir() + QStringLiteral("/pronto.png")));

    // Shown again after a change: the table follows the configuration.
    form.hide();
    // The first child is the scene named Kino. The change is made in the tree itself, since that
    // is what the window reads when it is shown again.
    m_cfg->scenes.firstChild()->data.text = QStringLiteral("Film");
    form.show();
    QCOMPARE(memo->toPlainText().section(u'\n', 0, 0), QStringLiteral("Film:"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestAstroWindow)
#include "test_astro_window.moc"
