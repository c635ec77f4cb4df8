#pragma once
// "Übertragen" of the main window: the LAN pipeline with its progress window TForm5, or
// the cloud path with TForm24. Both windows and the pipeline exist once for the run.
#include "transfer/TransferPipeline.h"

#include <QString>
#include <functional>

class Configuration;
class QPushButton;
class QWidget;
class TForm5;
class TForm24;

// What the setup window shows that the transfer uses (TransferSetupValues). The setup
// window installs a provider; until then the values are unknown ("-/-") and the network is
// the stored SSID.
void SetTransferSetupProvider(std::function<TransferSetupValues()> provider);
// The cloud path shows the gateway's MAC and dynamic-DNS name in the setup window.
void SetTransferMacSink(std::function<void(const QString &mac, const QString &dnsLabel)> sink);
// Selects a device-list entry as the user's choice does (the setup window's selection
// handling: the entry is stored and the gateway asked for its values); the transfer's
// switch to the master gateway goes through it.
void SetTransferEntrySelector(std::function<void(const QString &entry)> selector);

// What the transfer needs of the window that starts it (the main window).
struct TransferShell
{
    QWidget *window = nullptr;           // owner of the progress windows
    Configuration *cfg = nullptr;
    QPushButton *transferButton = nullptr;
    QPushButton *browserButton = nullptr;
    std::function<bool()> save;          // MI_SaveClick: saves a changed configuration
    std::function<void(const QString &)> status; // the status bar (history notices)
    // The item indexes of the main window's receiver mode lists (cb_mode433, cb_mode868);
    // -1: the values stored in the settings file.
    int mode433 = -1;
    int mode868 = -1;
};

// BT_UpdateClick.
void RunTransfer(const TransferShell &shell);

// The run's single instances (created on first use; tests look at them).
TransferPipeline &TransferPipelineInstance();
TForm5 &TransferProgressWindow();
TForm24 &CloudProgressWindow();
