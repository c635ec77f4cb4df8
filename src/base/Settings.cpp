/*
 * Maps each setting to one key in a section of the ini object it holds, with a getter and setter
 * pair for most of them. Setters store what they are given without checking it. Several getters
 * correct out-of-range values on the way out instead, some by falling back to a default and others
 * by clamping to the nearest limit, so a hand-edited entry is caught on reading. prepareAtStart
 * changes stored values by itself and has to run before the theme and the ID are used.
 */
#include "base/Settings.h"

#include "base/RecentFiles.h"

#include <QRandomGenerator>

namespace {
// Section names as they stand in the file; with a changed name, values already stored would no
// longer be found.
const QString kConfig = QStringLiteral("Config");
const QString kCommandLine = QStringLiteral("Command Line");
const QString kWifi = QStringLiteral("Wifi");
} // namespace

// Only takes over the ini object; the repairs of stored values wait for prepareAtStart.
Settings::Settings(IniFile ini)
    : m_ini(std::move(ini))
{
}

void Settings::prepareAtStart(const std::function<int()> &random)
{
    RecentFiles::adoptOldEntry(m_ini);
    if (m_ini.readInteger(kConfig, QStringLiteral("Theme"), 1) == 3)
        setTheme(1);
    // 0 stands for "not drawn yet", which is also what a missing key reads as, so an ID that is
    // already stored is kept.
    if (olympiaId() == 0) {
        // An empty std::function tests as false, and then Qt's global generator draws;
        // bounded(65536) excludes its upper limit.
        const int id = random ? random() : int(QRandomGenerator::global()->bounded(65536));
        // The mask keeps a supplied generator within 16 bits too: 65537 becomes 1 and -1 becomes
        // 65535.
        setOlympiaId(id & 0xFFFF);
    }
}

QString Settings::language() const { return m_ini.readString(kConfig, QStringLiteral("Language")); }
void Settings::setLanguage(const QString &name) { m_ini.writeString(kConfig, QStringLiteral("Language"), name); }
bool Settings::checkSupport() const { return m_ini.readBool(kConfig, QStringLiteral("Check Support")); }
void Settings::setCheckSupport(bool on) { m_ini.writeBool(kConfig, QStringLiteral("Check Support"), on); }
bool Settings::markSameActuator() const { return m_ini.readBool(kConfig, QStringLiteral("Mark same actuator")); }
void Settings::setMarkSameActuator(bool on) { m_ini.writeBool(kConfig, QStringLiteral("Mark same actuator"), on); }

int Settings::theme() const
{
    const int t = m_ini.readInteger(kConfig, QStringLiteral("Theme"), 1);
    // Only the lower end is checked: 0 or -2 reads as 1, but 7 comes back as 7, so callers must
    // cope with numbers above the themes they know.
    return t >= 1 ? t : 1;
}
void Settings::setTheme(int theme) { m_ini.writeInteger(kConfig, QStringLiteral("Theme"), theme); }

int Settings::olympiaId() const { return m_ini.readInteger(kConfig, QStringLiteral("Olympia ID"), 0); }
void Settings::setOlympiaId(int id) { m_ini.writeInteger(kConfig, QStringLiteral("Olympia ID"), id); }
int Settings::showBalloonCount() const { return m_ini.readInteger(kConfig, QStringLiteral("ShowBalloonCnt"), 0); }
void Settings::setShowBalloonCount(int count) { m_ini.writeInteger(kConfig, QStringLiteral("ShowBalloonCnt"), count); }
int Settings::mode433() const { return m_ini.readInteger(kConfig, QStringLiteral("Mode 433"), 0); }
void Settings::setMode433(int index) { m_ini.writeInteger(kConfig, QStringLiteral("Mode 433"), index); }
int Settings::mode868() const { return m_ini.readInteger(kConfig, QStringLiteral("Mode 868"), 0); }
void Settings::setMode868(int index) { m_ini.writeInteger(kConfig, QStringLiteral("Mode 868"), index); }
int Settings::learnSequences() const
{
    const int n = m_ini.readInteger(kConfig, QStringLiteral("Learn Sequences"), 1);
    // Falls back to the default instead of clamping: a stored 4 reads as 1, not 3.
    return n >= 1 && n <= 3 ? n : 1;
}
void Settings::setLearnSequences(int length) { m_ini.writeInteger(kConfig, QStringLiteral("Learn Sequences"), length); }
bool Settings::echoFilter() const { return m_ini.readBool(kConfig, QStringLiteral("EchoFilter")); }
void Settings::setEchoFilter(bool on) { m_ini.writeBool(kConfig, QStringLiteral("EchoFilter"), on); }

std::optional<QRect> Settings::windowRect() const
{
    // The order matters, as the reads below pick the keys by index: 0 and 1 are the position, 2
    // and 3 the size.
    const QString keys[] = {QStringLiteral("Window X"), QStringLiteral("Window Y"), QStringLiteral("Window W"),
                            QStringLiteral("Window H")};
    // All four keys must exist. The default 0 of readInteger is a valid position, so a missing
    // "Window X" could not be told from a window at the left edge.
    for (const QString &k : keys)
        if (!m_ini.hasKey(kConfig, k))
            return std::nullopt;
    const int w = m_ini.readInteger(kConfig, keys[2], 0);
    const int h = m_ini.readInteger(kConfig, keys[3], 0);
    // A size without area counts as not stored. The position is not checked, since negative
    // coordinates are valid on a screen left of or above the main one.
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return QRect(m_ini.readInteger(kConfig, keys[0], 0), m_ini.readInteger(kConfig, keys[1], 0), w, h);
}

// Stores position and size, not the corners, to match the QRect constructor used in windowRect.
// QRect(10, 20, 800, 600) is written as 10, 20, 800, 600, whereas its right() would be 809.
void Settings::setWindowRect(const QRect &rect)
{
    m_ini.writeInteger(kConfig, QStringLiteral("Window X"), rect.x());
    m_ini.writeInteger(kConfig, QStringLiteral("Window Y"), rect.y());
    m_ini.writeInteger(kConfig, QStringLiteral("Window W"), rect.width());
    m_ini.writeInteger(kConfig, QStringLiteral("Window H"), rect.height());
}

int Settings::windowState() const
{
    const int s = m_ini.readInteger(kConfig, QStringLiteral("Window State"), Normal);
    // The check relies on Normal and Maximised being the lowest and highest values of the enum; a
    // new state outside them would read as Normal.
    return (s >= Normal && s <= Maximised) ? s : Normal;
}
void Settings::setWindowState(int state) { m_ini.writeInteger(kConfig, QStringLiteral("Window State"), state); }
int Settings::window9State() const
{
    const int s = m_ini.readInteger(kConfig, QStringLiteral("Window9 State"), Normal);
    return (s >= Normal && s <= Maximised) ? s : Normal;
}
void Settings::setWindow9State(int state) { m_ini.writeInteger(kConfig, QStringLiteral("Window9 State"), state); }
bool Settings::autostart() const { return m_ini.readBool(kConfig, QStringLiteral("Autostart")); }
int Settings::updateMessageCount() const { return m_ini.readInteger(kConfig, QStringLiteral("Update Message Count"), 0); }
void Settings::setUpdateMessageCount(int count) { m_ini.writeInteger(kConfig, QStringLiteral("Update Message Count"), count); }
// Clamped, not reset: 30 reads as 24, which is six hours, and -100 as -24. The setter writes the
// number as given, so the file may hold more than this returns.
int Settings::sunriseMove() const { return qBound(-24, m_ini.readInteger(kConfig, QStringLiteral("SunriseMove"), 0), 24); }
void Settings::setSunriseMove(int quarterHours) { m_ini.writeInteger(kConfig, QStringLiteral("SunriseMove"), quarterHours); }
int Settings::sunsetMove() const { return qBound(-24, m_ini.readInteger(kConfig, QStringLiteral("SunsetMove"), 0), 24); }
void Settings::setSunsetMove(int quarterHours) { m_ini.writeInteger(kConfig, QStringLiteral("SunsetMove"), quarterHours); }
// Trimmed so that an entry of blanks reads as empty, which means not configured.
QString Settings::mapsUrl() const { return m_ini.readString(kConfig, QStringLiteral("Maps URL")).trimmed(); }
void Settings::setMapsUrl(const QString &url) { m_ini.writeString(kConfig, QStringLiteral("Maps URL"), url); }
bool Settings::autoClose() const { return m_ini.readBool(kConfig, QStringLiteral("Auto Close")); }
void Settings::setAutoClose(bool on) { m_ini.writeBool(kConfig, QStringLiteral("Auto Close"), on); }

qint64 Settings::commandLineWindowHandle() const
{
    // Window handles do not always fit an int, so this one is read as a long number.
    bool ok = false;
    // toLongLong clears ok for missing, non-numeric or overflowing text, and all of these end as
    // 0.
    const qint64 h = m_ini.readString(kCommandLine, QStringLiteral("Window Handle")).toLongLong(&ok);
    return ok ? h : 0;
}
void Settings::setCommandLineWindowHandle(qint64 handle)
{
    // Written as decimal text, the form the getter parses; a handle such as 4294967298 would not
    // fit a 32-bit int.
    m_ini.writeString(kCommandLine, QStringLiteral("Window Handle"), QString::number(handle));
}
QString Settings::commandLineParameter() const { return m_ini.readString(kCommandLine, QStringLiteral("Parameter")); }
void Settings::setCommandLineParameter(const QString &parameter)
{
    m_ini.writeString(kCommandLine, QStringLiteral("Parameter"), parameter);
}

QString Settings::loginName() const { return m_ini.readString(kWifi, QStringLiteral("Login Name")); }
void Settings::setLoginName(const QString &name) { m_ini.writeString(kWifi, QStringLiteral("Login Name"), name); }
int Settings::httpPort() const
{
    const int p = m_ini.readInteger(kWifi, QStringLiteral("HTTP Port"), 80);
    // A port outside the range gives the default, not the nearest limit: both 0 and 70000 read as
    // 80.
    return (p >= 1 && p <= 65535) ? p : 80;
}
void Settings::setHttpPort(int port) { m_ini.writeInteger(kWifi, QStringLiteral("HTTP Port"), port); }
// A missing key gives index 1, while a stored number is clamped: 15 reads as 12 and -3 as 0.
int Settings::timeZone() const { return qBound(0, m_ini.readInteger(kWifi, QStringLiteral("GMT"), 1), 12); }
int Settings::oregonScientificChannel(int n) const
{
    // n becomes part of the key name and is not checked; the setter must build exactly the same
    // text, or the value would not be found again.
    return m_ini.readInteger(kWifi, QStringLiteral("Oregon Scientific Channel %1").arg(n), 0);
}
void Settings::setOregonScientificChannel(int n, int channel)
{
    m_ini.writeInteger(kWifi, QStringLiteral("Oregon Scientific Channel %1").arg(n), channel);
}
