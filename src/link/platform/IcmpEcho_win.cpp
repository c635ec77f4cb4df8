#include "link/platform/IcmpEcho.h"

// winsock2.h before windows.h; iphlpapi.h before icmpapi.h.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <vector>

IcmpEchoResult SendIcmpEcho(std::uint32_t ipv4, int timeoutMs)
{
    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE)
        return IcmpEchoResult::Unavailable;
    char request[8] = {};
    // Room for one reply with our data and an ICMP error message, as the API asks.
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof request + 8);
    IPAddr to = htonl(ipv4);
    const DWORD answers = IcmpSendEcho(icmp, to, request, WORD(sizeof request), nullptr, reply.data(),
                                       DWORD(reply.size()), DWORD(timeoutMs > 0 ? timeoutMs : 1));
    IcmpEchoResult result = IcmpEchoResult::NoAnswer;
    if (answers > 0) {
        const auto *r = reinterpret_cast<const ICMP_ECHO_REPLY *>(reply.data());
        if (r->Status == IP_SUCCESS && r->Address == to)
            result = IcmpEchoResult::Answered;
    }
    IcmpCloseHandle(icmp);
    return result;
}
