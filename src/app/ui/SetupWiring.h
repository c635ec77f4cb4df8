#pragma once
// How the setup window joins the rest of the program: the main window's "Domora Setup" and
// "Firmware Update" open it, the transfer takes MAC, firmware, the chosen network and the
// dynamic-DNS address from it, and a request without a gateway opens it after a search.
class Configuration;
class EventChannel;
class TForm1;
class TForm14;

void WireSetupWindow(TForm1 &form, Configuration &cfg, EventChannel &events, TForm14 &setup);
