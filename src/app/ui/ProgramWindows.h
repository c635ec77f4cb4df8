#pragma once
// How the windows opened from the main window's menus and from the actuator manager join
// the rest of the program. Each group lives in its own file; WireProgramWindows calls them
// all (main.cpp once, after the setup window is wired; tests the same way).
//
// The windows are made here, once, as children of the main window, so that they exist for
// the whole run; the menu items they serve are enabled here.
class Configuration;
class EventChannel;
class TForm1;

// Astro window and Pronto code table ("Astrofunktion", "Pronto Code Tabelle").
void WireAstroWindows(TForm1 &form, Configuration &cfg, EventChannel &events);
// Code learning ("Lernen" of the actuator manager's infrared and radio options).
void WireLearningWindow(TForm1 &form, Configuration &cfg, EventChannel &events);
// LAN and PC command editors ("Konfigurieren") and running PC commands the gateway asks for.
void WireCommandWindows(TForm1 &form, Configuration &cfg, EventChannel &events);
// Function test, clock and temperature, register tool.
void WireDiagnosticsWindows(TForm1 &form, Configuration &cfg, EventChannel &events);
// Debug log, receiver settings, remote-control settings.
void WireMonitorWindows(TForm1 &form, Configuration &cfg, EventChannel &events);

inline void WireProgramWindows(TForm1 &form, Configuration &cfg, EventChannel &events)
{
    WireAstroWindows(form, cfg, events);
    WireLearningWindow(form, cfg, events);
    WireCommandWindows(form, cfg, events);
    WireDiagnosticsWindows(form, cfg, events);
    WireMonitorWindows(form, cfg, events);
}
