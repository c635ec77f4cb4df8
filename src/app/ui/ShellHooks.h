#pragma once
// What the main window takes from parts of the program that are built elsewhere: the setup
// window installs the cloud access data; until then there is no cloud access.
#include <QString>
#include <functional>

namespace ShellHooks {
// The cloud login name and password of the setup window: both filled in means "Browser"
// opens the cloud service's start page (cloudStartPage) instead of the gateway.
struct CloudAccess
{
    QString login;
    bool hasPassword = false;
    QString startPage; // the cloud service base address (a setting; empty: not configured)
};
using CloudAccessFn = std::function<CloudAccess()>;
void setCloudAccess(CloudAccessFn fn);
CloudAccess cloudAccess();

// Sends one control request to the selected gateway; the result is not shown.
using SendControlFn = std::function<bool(const QString &text)>;
void setSendControl(SendControlFn fn);
bool sendControl(const QString &text);
}
