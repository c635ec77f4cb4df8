#pragma once
// One ICMP echo request, the platform's way (IcmpEcho_posix.cpp, IcmpEcho_win.cpp; the
// build compiles the one of its platform). The caller has passed the address through the
// network guard.
#include <cstdint>

enum class IcmpEchoResult { Unavailable, NoAnswer, Answered };

// ipv4: the address in host byte order. Unavailable where this process may not send ICMP
// (the caller then probes otherwise).
IcmpEchoResult SendIcmpEcho(std::uint32_t ipv4, int timeoutMs);
