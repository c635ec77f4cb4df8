/*
 * Edits a site's coordinates and the shifts of dawn and dusk, and shows the effect at once in a
 * year chart and in today's times. Control runs through redraw: it normalises both fields, writes
 * them into the configuration, recomputes m_model and has the chart repaint, and the key filter,
 * focus changes, sliders, map timer and OK end there. Coordinates thus reach the configuration
 * while the user is still editing, so showEvent remembers the opening values and done puts them
 * back unless the result is Accepted. The shifts are stored by BT_OKClick alone. A timer polls
 * window titles for a point chosen on the map page until the dialog hides.
 */
#include "link/ui/TForm10.h"

#include "base/Clock.h"
#include "base/Settings.h"
#include "base/Translate.h"
#include "model/Configuration.h"

#include <QDesktopServices>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Pixel geometry of the chart. The plot spans x 50 to 414 and, with 24 rows of 12 pixels, y 18 to
// 306; the 28 pixels left below hold the month names.
constexpr int kChartWidth = 440;
constexpr int kChartHeight = 334;
constexpr int kChartLeft = 50;
constexpr int kChartRight = 414;
constexpr int kChartTop = 18;
// One hour is 12 pixels, so a pixel stands for five minutes.
constexpr int kRowHeight = 12;
constexpr int kMonthWidth = 30;
constexpr int kFieldLength = 6; // what the user may type into a coordinate field
const QColor kMorningColour(112, 255, 112);
const QColor kEveningColour(160, 160, 255);
// The trailing blank is part of the prefix that TI_MapsTimer compares with window titles.
const char *const kMapTitle = "Geocoding service ";

// Red and green lie 40 and 25 below blue, which gives the blue tint: a brightness of 200 becomes
// (160, 175, 200). The floor at 0 is needed because QColor treats negative components as an
// invalid colour.
QColor bandColour(int hour)
{
    // Grey-blue, lighter towards noon.
    const int b = Link::ChartBandBrightness(hour);
    return QColor(qMax(0, b - 40), qMax(0, b - 25), b);
}

// The year chart, drawn from the window's model at its fixed design size.
class AstroChart : public QWidget
{
public:
    // Keeps a reference to the window's model, so redraw has only to change the model and call
    // update() on the chart; nothing is copied over.
    AstroChart(const AstroChartModel &model, QWidget *parent) : QWidget(parent), m_model(model)
    {
        setFixedSize(kChartWidth, kChartHeight);
    }

protected:
    // Paints from back to front: hour bands, labels, month grid, curves, then today's dots. A
    // layer moved earlier would be covered by the ones after it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        for (int h = 0; h < 24; ++h)
            p.fillRect(QRect(kChartLeft, kChartTop + h * kRowHeight, kChartRight - kChartLeft, kRowHeight), bandColour(h));

        QFont small = font();
        small.setPixelSize(10);
        p.setFont(small);
        p.setPen(Qt::black);
        // Each label sits on the line of its hour, where a curve of that time runs.
        for (int h = 1; h <= 23; h += 2) {
            // One-digit hours get two leading blanks so that they line up roughly with the
            // two-digit ones.
            const QString text = QLatin1String(h < 10 ? "  " : "") + QString::number(h) + QLatin1String(":00");
            // The text box starts half a row above the hour's line, so its middle falls on the
            // line. For hour 1 it runs from y 24 to 36, centred on 30, which is 18 + 12.
            p.drawText(QRect(4, kChartTop + h * kRowHeight - kRowHeight / 2, kChartLeft - 6, kRowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        const int bottom = kChartTop + 24 * kRowHeight;
        p.setPen(QColor(70, 70, 100));
        // Twelve months need thirteen lines; the last one, at x 410, closes December.
        for (int m = 0; m <= 12; ++m) {
            const int x = kChartLeft + m * kMonthWidth;
            p.drawLine(x, kChartTop, x, bottom);
        }
        p.setPen(Qt::black);
        // The second bound covers a paint before the first redraw, when the month list is still
        // empty.
        for (int m = 0; m < 12 && m < m_model.months.size(); ++m)
            p.drawText(QRect(kChartLeft + m * kMonthWidth, bottom + 2, kMonthWidth, 14), Qt::AlignCenter,
                       m_model.months.at(m));

        // Switched on only now, so that the straight grid lines above stay sharp.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kMorningColour, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The points are drawn without any conversion, so Link::YearChartPoints has to deliver
        // them in this widget's pixels. A change of the constants above has to be matched there.
        p.drawPolyline(m_model.curves.morning.constData(), int(m_model.curves.morning.size()));
        p.setPen(QPen(kEveningColour, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(m_model.curves.evening.constData(), int(m_model.curves.evening.size()));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QPointF(m_model.todayMorning), 4, 4);
        p.drawEllipse(QPointF(m_model.todayEvening), 4, 4);
    }

private:
    const AstroChartModel &m_model;
};

// Places a time in the chart, one pixel per day and 12 per hour. Day 100 at 6.5 hours gives (150,
// 96).
QPoint todayDot(int dayOfYear, double hours)
{
    // The caller adds the summer-time hour, which can push a late time past midnight. 24.5 wraps
    // to 0.5 and lands at y 24 instead of below the plot.
    const double h = std::fmod(hours, 24.0);
    return QPoint(kChartLeft + dayOfYear, kChartTop + int(std::trunc(h * kRowHeight)));
}

QLabel *runtimeLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Set with translated texts at every redraw.
    l->setProperty("hxNoTranslate", true);
    return l;
}

// Makes a slider of 24 quarter-hour steps either way, which is six hours. Page step and tick
// distance of 4 are one hour.
QSlider *shiftSlider(const char *name, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(-24, 24);
    s->setPageStep(4);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(4);
    s->setMinimumWidth(160);
    return s;
}
} // namespace

// Builds the widgets, connects them and loads the stored values. It does not redraw, so the
// configuration stays untouched and the chart model empty until showEvent runs.
TForm10::TForm10(Configuration &cfg, QWidget *parent) : QDialog(parent), m_cfg(cfg), m_clock(&Clock::system())
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Astrofunktion"));
    // Defaults for the replaceable functions. Their callers test for an empty function first, so a
    // seam may also be cleared.
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    listWindows = [] { return Link::ListForeignWindows(); };
    placeWindow = [](quintptr handle, const QRect &frame) { Link::PlaceForeignWindow(handle, frame); };
    timeZone = [] { return Settings().timeZone(); };

    m_chart = new AstroChart(m_model, this);
    m_chart->setObjectName(QStringLiteral("IM_Chart"));

    auto *site = new QGroupBox(QStringLiteral("Standort"), this);
    site->setObjectName(QStringLiteral("GB_Site"));
    m_latitude = new QLineEdit(site);
    m_latitude->setObjectName(QStringLiteral("ED_Latitude"));
    m_longitude = new QLineEdit(site);
    m_longitude->setObjectName(QStringLiteral("ED_Longitude"));
    auto *siteForm = new QFormLayout;
    for (QLineEdit *e : {m_latitude, m_longitude}) {
        // The filter is what routes keys to filterCoordinateKey and turns a lost focus into a
        // redraw.
        e->installEventFilter(this);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-000.0000")) + 16);
    }
    auto *latCaption = new QLabel(QStringLiteral("Breitengrad:"), site);
    latCaption->setObjectName(QStringLiteral("LB_Latitude"));
    auto *lonCaption = new QLabel(QStringLiteral("Längengrad:"), site);
    lonCaption->setObjectName(QStringLiteral("LB_Longitude"));
    siteForm->addRow(latCaption, m_latitude);
    siteForm->addRow(lonCaption, m_longitude);
    m_maps = new QPushButton(QStringLiteral("Google Maps"), site);
    m_maps->setObjectName(QStringLiteral("BT_GoogleMaps"));
    m_maps->setProperty("hxNoTranslate", true); // its text follows the maps setting at every show
    // Push buttons in a dialog are auto-default, so without this Enter could click the map button.
    m_maps->setAutoDefault(false);
    auto *siteLayout = new QVBoxLayout(site);
    siteLayout->addLayout(siteForm);
    siteLayout->addWidget(m_maps, 0, Qt::AlignLeft);

    // Builds one group from widgets made beforehand: slider and shift label share a row, today's
    // time stands below. The widgets move from the dialog to the group, which then owns them.
    auto shiftGroup = [this](const char *title, const char *groupName, QSlider *slider, QLabel *shift, QLabel *today) {
        auto *g = new QGroupBox(QString::fromUtf8(title), this);
        g->setObjectName(QLatin1String(groupName));
        slider->setParent(g);
        shift->setParent(g);
        today->setParent(g);
        auto *row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(shift);
        auto *v = new QVBoxLayout(g);
        v->addLayout(row);
        v->addWidget(today);
        return g;
    };
    m_sunriseMove = shiftSlider("TB_Sunrise", this);
    m_sunsetMove = shiftSlider("TB_Sunset", this);
    m_sunriseShift = runtimeLabel("LB_SunriseMove", this);
    m_sunsetShift = runtimeLabel("LB_SunsetMove", this);
    m_sunriseToday = runtimeLabel("LB_Sunrise", this);
    m_sunsetToday = runtimeLabel("LB_Sunset", this);
    QWidget *dawn = shiftGroup("Morgendämmerung", "GB_Sunrise", m_sunriseMove, m_sunriseShift, m_sunriseToday);
    QWidget *dusk = shiftGroup("Abenddämmerung", "GB_Sunset", m_sunsetMove, m_sunsetShift, m_sunsetToday);
    // Reserves room for the widest shift text. The dialog's size follows its contents, so a label
    // that grew while the slider moves would make the window jump.
    for (QLabel *l : {m_sunriseShift, m_sunsetShift})
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("+00:00")) + 4);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BT_OK"));
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BT_Cancel"));
    // Enter in a coordinate field redraws; it must not close the window.
    for (QPushButton *b : {ok, cancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *side = new QVBoxLayout;
    side->addWidget(site);
    side->addWidget(dawn);
    side->addWidget(dusk);
    side->addStretch(1);
    side->addLayout(buttons);
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(m_chart, 0, Qt::AlignTop);
    lay->addLayout(side);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    m_mapTimer = new QTimer(this);
    m_mapTimer->setObjectName(QStringLiteral("TI_Maps"));
    m_mapTimer->setInterval(500);
    connect(m_mapTimer, &QTimer::timeout, this, &TForm10::TI_MapsTimer);
    connect(m_maps, &QPushButton::clicked, this, &TForm10::BT_GoogleMapsClick);
    connect(ok, &QPushButton::clicked, this, &TForm10::BT_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sunriseMove, &QSlider::valueChanged, this, &TForm10::shiftChanged);
    connect(m_sunsetMove, &QSlider::valueChanged, this, &TForm10::shiftChanged);

    loadFields();
    updateMapsButton();
}

// Fills sliders and fields from the settings and the configuration. setValue emits valueChanged,
// which would redraw while the coordinate fields are still empty and so write those empty
// coordinates over the configuration before they are read from it below; m_loading prevents that.
void TForm10::loadFields()
{
    // The change handler does not redraw while loading.
    m_loading = true;
    const Settings settings;
    m_sunriseMove->setValue(settings.sunriseMove());
    m_sunsetMove->setValue(settings.sunsetMove());
    m_latitude->setText(m_cfg.latitude);
    m_longitude->setText(m_cfg.longitude);
    // Called explicitly because a slider whose value did not change emits nothing, and its label
    // would stay blank.
    shiftChanged();
    m_loading = false;
}

// Takes the slider positions as they stand, stored or not, so the chart previews a shift before
// OK. The time zone is clamped to 0..12 and falls back to 1 when no function is set.
AstroSettings TForm10::astroSettings() const
{
    return AstroSettings{m_sunriseMove->value(), m_sunsetMove->value(), timeZone ? qBound(0, timeZone(), 12) : 1};
}

// Does not mark the configuration as changed; callers that know of a real edit do that themselves.
void TForm10::redraw()
{
    const double lat = Link::ParseCoordinate(m_latitude->text());
    const double lon = Link::ParseCoordinate(m_longitude->text());
    // Parsing and formatting back gives the fields one notation, and the configuration takes this
    // displayed text rather than the raw input.
    m_latitude->setText(Link::FormatCoordinate(lat));
    m_longitude->setText(Link::FormatCoordinate(lon));
    m_cfg.latitude = m_latitude->text();
    m_cfg.longitude = m_longitude->text();

    const AstroSettings astro = astroSettings();
    m_model.curves = Link::YearChartPoints(lat, lon, astro);
    m_model.months.clear();
    for (const char *m : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"})
        m_model.months << Translate(QLatin1String(m));

    const QDateTime now = m_clock->now();
    const int day = now.date().dayOfYear();
    const TwilightPair today = TwilightTimes(day, false, lat, lon, astro);
    // The result is added as hours to both times: with 1, a morning of 5.5 is shown as 6.5. Dot
    // and label use the same sum, so they agree.
    const int dst = IsSummerTime(now);
    m_model.todayMorning = todayDot(day, today.morning + dst);
    m_model.todayEvening = todayDot(day, today.evening + dst);
    const QString caption = Translate(QStringLiteral("Heute:")) + QLatin1Char(' ');
    m_sunriseToday->setText(caption + Link::FormatTwilightTime(today.morning + dst));
    m_sunsetToday->setText(caption + Link::FormatTwilightTime(today.evening + dst));
    m_chart->update();
}

// Runs for both sliders and refreshes both labels, whichever moved.
void TForm10::shiftChanged()
{
    m_sunriseShift->setText(Link::ShiftLabel(m_sunriseMove->value()));
    m_sunsetShift->setText(Link::ShiftLabel(m_sunsetMove->value()));
    if (!m_loading)
        redraw();
}

void TForm10::updateMapsButton()
{
    const bool configured = !Settings().mapsUrl().isEmpty();
    m_maps->setEnabled(configured);
    m_maps->setText(configured ? QStringLiteral("Google Maps") : Translate(QStringLiteral("Kartenseite nicht eingerichtet")));
}

void TForm10::showEvent(QShowEvent *e)
{
    // A spontaneous show comes from the window system, for example after minimising. Remembering
    // the coordinates then would replace the opening values with edits made since. They are taken
    // before redraw, which rewrites the configuration in its own notation.
    if (!e->spontaneous()) {
        m_openedLatitude = m_cfg.latitude;
        m_openedLongitude = m_cfg.longitude;
    }
    loadFields();
    updateMapsButton();
    redraw();
    QDialog::showEvent(e);
}

void TForm10::hideEvent(QHideEvent *e)
{
    // The map watch ends with the window. TI_MapsTimer may have locked the fields, and no later
    // tick would unlock them.
    m_mapTimer->stop();
    m_latitude->setEnabled(true);
    m_longitude->setEnabled(true);
    QDialog::hideEvent(e);
}

void TForm10::done(int result)
{
    // The fields write into the configuration as they are edited; leaving without "OK"
    // keeps the shifts as stored, and so the place as it was.
    const bool keep = result == QDialog::Accepted;
    // The fields go back first, so that a redraw caused by a focus change during closing works on
    // the old coordinates too. The exact strings are written again afterwards because redraw may
    // have reformatted them.
    if (!keep) {
        m_latitude->setText(m_openedLatitude);
        m_longitude->setText(m_openedLongitude);
    }
    QDialog::done(result);
    // After hiding: a field losing the focus on the way redraws into the configuration.
    if (!keep) {
        m_cfg.latitude = m_openedLatitude;
        m_cfg.longitude = m_openedLongitude;
    }
}

void TForm10::BT_OKClick()
{
    redraw(); // a field still being typed in counts as left
    // redraw has already put the coordinates into the configuration, so only the shifts are left
    // to store. accept() then reaches done with Accepted, which keeps everything.
    Settings settings;
    settings.setSunriseMove(m_sunriseMove->value());
    settings.setSunsetMove(m_sunsetMove->value());
    accept();
}

void TForm10::BT_GoogleMapsClick()
{
    const QString url = Settings().mapsUrl();
    if (url.isEmpty())
        return;
    if (openUrl)
        openUrl(QUrl::fromUserInput(url));
    // Lets the next tick position the map window once more. start() on a running timer simply
    // begins a new interval.
    m_mapPlaced = false;
    m_mapTimer->start();
}

bool TForm10::mapWatchRunning() const
{
    return m_mapTimer->isActive();
}

// Looks for the map page among the windows and takes over the point in its title. The timer keeps
// running when no map is found, so a page that loads slowly or is reopened is still noticed.
void TForm10::TI_MapsTimer()
{
    const QList<ForeignWindow> windows = listWindows ? listWindows() : QList<ForeignWindow>();
    const ForeignWindow *map = nullptr;
    for (const ForeignWindow &w : windows)
        if (w.title.startsWith(QLatin1String(kMapTitle))) {
            // Points into the local list, which lives until the function returns. The first match
            // wins.
            map = &w;
            break;
        }
    // While the map is open its title supplies the coordinates, so typing is locked; the first
    // tick without the map unlocks it.
    m_latitude->setEnabled(map == nullptr);
    m_longitude->setEnabled(map == nullptr);
    if (!map)
        return;
    // Placed once per click, so the user can move the map window afterwards. A dialog at (100,
    // 100) of 600 x 400 puts it at (704, 96) with 608 x 408.
    if (!m_mapPlaced) {
        m_mapPlaced = true;
        const QRect own = frameGeometry();
        if (placeWindow)
            placeWindow(map->handle, QRect(own.x() + own.width() + 4, own.y() - 4, own.width() + 8, own.height() + 8));
    }
    // Works on copies, so the fields stay as they are when the title holds no usable point.
    QString lat = m_latitude->text();
    QString lon = m_longitude->text();
    if (!Link::ApplyGeocodingTitle(map->title, lat, lon))
        return;
    // Has to be read before redraw, which overwrites the configuration with the new values.
    const QString oldLat = m_cfg.latitude, oldLon = m_cfg.longitude;
    m_latitude->setText(lat);
    m_longitude->setText(lon);
    redraw();
    // The title repeats the unrounded point on every tick; only a new point is an edit.
    if (m_cfg.latitude != oldLat || m_cfg.longitude != oldLon)
        m_cfg.MarkChanged();
}

// Decides about a key before the line edit sees it; true means the edit gets nothing. The order
// matters: editing keys and permitted shortcuts are sorted out before the modifier test, which
// would swallow them.
bool TForm10::filterCoordinateKey(QLineEdit *field, QKeyEvent *k)
{
    // Returns true when the key is swallowed.
    const int key = k->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        redraw();
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || k->matches(QKeySequence::Paste)) {
        m_cfg.MarkChanged();
        return false;
    }
    if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll))
        return false;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true; // no other shortcut edits the field
    if (k->text().size() != 1 || !k->text().at(0).isPrint())
        return false; // moving the cursor, leaving the field
    // The text as it would be with the selection replaced. With all of "48.123" selected it is
    // empty, so a new digit passes the length limit of 6; with nothing selected it is refused.
    QString rest = field->text();
    if (field->hasSelectedText())
        rest.remove(field->selectionStart(), field->selectedText().size());
    const QChar ch = Link::FilterCoordinateKey(rest, k->text().at(0));
    if (ch.isNull() || rest.size() >= kFieldLength)
        return true;
    // Inserts the character that the filter returned, not the typed one, and replaces the
    // selection. The key counts as handled, or the edit would add it a second time.
    field->insert(QString(ch));
    m_cfg.MarkChanged();
    return true;
}

bool TForm10::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && (field == m_latitude || field == m_longitude)) {
        if (event->type() == QEvent::KeyPress)
            return filterCoordinateKey(field, static_cast<QKeyEvent *>(event));
        // A lost focus redraws but is not swallowed, since the edit needs the event for its
        // cursor. While the window is hidden nothing is written.
        if (event->type() == QEvent::FocusOut && isVisible())
            redraw();
    }
    return QDialog::eventFilter(watched, event);
}
