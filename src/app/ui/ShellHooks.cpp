/*
 * Keeps two replaceable callbacks for the whole program; without them the cloud access is empty
 * and a control request goes to the current gateway target.
 */
#include "app/ui/ShellHooks.h"

#include "link/GatewayClient.h"

namespace {
ShellHooks::CloudAccessFn g_cloud;
ShellHooks::SendControlFn g_send;
}

namespace ShellHooks {
void setCloudAccess(CloudAccessFn fn) { g_cloud = std::move(fn); }
CloudAccess cloudAccess() { return g_cloud ? g_cloud() : CloudAccess{}; }
void setSendControl(SendControlFn fn) { g_send = std::move(fn); }
bool sendControl(const QString &text)
{
    if (g_send)
        return g_send(text);
    return SendControl(Link::CurrentGatewayTarget(), text);
}
}
