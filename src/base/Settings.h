#pragma once
// Typed access to the application shell's keys of Harbix.ini. Every call reads or writes
// the file (nothing is cached), so other parts of the program always see the same values.
#include "base/IniFile.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class Settings
{
public:
    explicit Settings(IniFile ini = IniFile::harbix());
    IniFile &ini() { return m_ini; }
    const IniFile &ini() const { return m_ini; }

    // At start: the recent file of older versions, a stored theme 3 back to 1, and an
    // "Olympia ID" drawn once (random 0..65535) when it is 0. random may be given by tests.
    void prepareAtStart(const std::function<int()> &random = {});

    // "Config"
    QString language() const; // empty: chosen from the system language
    void setLanguage(const QString &name);
    bool checkSupport() const;
    void setCheckSupport(bool on);
    bool markSameActuator() const;
    void setMarkSameActuator(bool on);
    int theme() const; // default 1
    void setTheme(int theme);
    int olympiaId() const;
    void setOlympiaId(int id);
    int showBalloonCount() const;
    void setShowBalloonCount(int count);
    int mode433() const;
    void setMode433(int index);
    int mode868() const;
    void setMode868(int index);
    // The remote-control window: "Learn Sequences" 1 short, 2 medium, 3 long (default 1;
    // other stored values read as 1) and "EchoFilter".
    int learnSequences() const;
    void setLearnSequences(int length);
    bool echoFilter() const;
    void setEchoFilter(bool on);
    // Main window position and size; nullopt when not stored (centred, design size).
    std::optional<QRect> windowRect() const;
    void setWindowRect(const QRect &rect);
    enum WindowState { Normal = 0, Minimised = 1, Maximised = 2 };
    int windowState() const;
    void setWindowState(int state);
    int window9State() const; // the actuator manager's
    void setWindow9State(int state);
    bool autostart() const; // read only
    int updateMessageCount() const;
    void setUpdateMessageCount(int count);
    // The astro window's shifts of dawn and dusk in quarter hours, -24..24 (default 0).
    int sunriseMove() const;
    void setSunriseMove(int quarterHours);
    int sunsetMove() const;
    void setSunsetMove(int quarterHours);
    // Address of the map page the astro window opens ("Maps URL"); empty: not configured.
    QString mapsUrl() const;
    void setMapsUrl(const QString &url);
    bool autoClose() const; // the learning window closes itself after a code (default off)
    void setAutoClose(bool on);

    // "Command Line": a second copy hands its command line to the running one.
    qint64 commandLineWindowHandle() const; // 0 when absent
    void setCommandLineWindowHandle(qint64 handle);
    QString commandLineParameter() const;
    void setCommandLineParameter(const QString &parameter);

    // "Wifi" keys the shell shows (the password is in the credential store, Secrets::kLoginPass).
    QString loginName() const;
    void setLoginName(const QString &name);
    int httpPort() const; // 80 unless a valid port 1..65535 is stored
    int timeZone() const; // "GMT": the index 0..12 of GMT+0..GMT+12, default 1
    void setHttpPort(int port);
    int oregonScientificChannel(int n) const; // n = 1 or 2, default 0
    void setOregonScientificChannel(int n, int channel);

private:
    IniFile m_ini;
};
