#pragma once
// "Astrofunktion": the site's coordinates, the quarter-hour shifts of dawn and dusk, the
// year chart of both times and today's times; the map page in the browser can report a
// chosen point through its window title.
#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <functional>

#include "link/Astro.h"
#include "link/platform/ForeignWindows.h"

class Clock;
class Configuration;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QUrl;

// What the year chart draws, computed by TForm10::redraw.
struct AstroChartModel
{
    YearChart curves;          // through the days 1, 11, ... 361, with summer time
    QPoint todayMorning;       // the red dots of today's times
    QPoint todayEvening;
    QStringList months;        // the twelve abbreviations in the language in use
};

class TForm10 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm10(Configuration &cfg, QWidget *parent = nullptr);

    // --- Seams (defaults: the system's browser, window list, settings and clock) -------
    std::function<void(const QUrl &url)> openUrl;
    std::function<QList<ForeignWindow>()> listWindows;
    std::function<void(quintptr handle, const QRect &frame)> placeWindow;
    // The setup window's time-zone index (0..12).
    std::function<int()> timeZone;
    void setClock(const Clock &clock) { m_clock = &clock; }

    const AstroChartModel &chartModel() const { return m_model; }
    QWidget *chart() const { return m_chart; }
    // The shifts and time zone the chart and today's times are computed with.
    AstroSettings astroSettings() const;

    // --- Handlers ----------------------------------------------------------------------
    // Reads and rewrites the coordinates, redraws the chart and today's times.
    void redraw();
    void BT_OKClick();
    void BT_GoogleMapsClick();
    void TI_MapsTimer();
    bool mapWatchRunning() const;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterCoordinateKey(QLineEdit *field, QKeyEvent *key);
    void loadFields();
    void shiftChanged();
    void updateMapsButton();

    Configuration &m_cfg;
    const Clock *m_clock = nullptr;
    QLineEdit *m_latitude = nullptr, *m_longitude = nullptr;
    QSlider *m_sunriseMove = nullptr, *m_sunsetMove = nullptr;
    QLabel *m_sunriseShift = nullptr, *m_sunsetShift = nullptr;
    QLabel *m_sunriseToday = nullptr, *m_sunsetToday = nullptr;
    QPushButton *m_maps = nullptr;
    QWidget *m_chart = nullptr;
    QTimer *m_mapTimer = nullptr;
    AstroChartModel m_model;
    bool m_loading = false;
    bool m_mapPlaced = false;
    // The coordinates as the window was opened with; "Abbrechen" puts them back.
    QString m_openedLatitude, m_openedLongitude;
};
