#include "actuators/MakeTable.h"

#include <array>

namespace {

// The smoke detector has no protocol constant of its own: only config.xml names it.
constexpr quint8 kSmokeDetector = 16;

constexpr bool yes = true;
constexpr bool no = false;

// Columns as in MakeRow: protocol, stored commands, scene extender prefix, and for
// config.xml on-toggle-off, type, steps, dimmer steps.
// clang-format off
const MakeRow kRows[] = {
    {ActProto::FS20,          no,  yes, no,  "fs20",     0, 17},
    {ActProto::IT,            no,  yes, no,  "trust",    0, 17},
    {ActProto::Ikea,          no,  yes, no,  "ikea",     0, 11},
    {ActProto::Uniroll,       no,  yes, no,  "uniroll",  0,  0},
    {ActProto::Virtual,       no,  yes, no,  nullptr,    0,  0},
    {ActProto::Sonos,         no,  yes, no,  "sonos",   17, 17},
    {ActProto::IR,            yes, no,  yes, "infared",  0,  0}, // the clients expect this spelling
    {ActProto::IPCamera,      no,  yes, no,  "ipcam",    0,  0},
    {ActProto::Gira,          no,  yes, no,  "insta",    0,  0},
    {kSmokeDetector,          no,  yes, no,  "smoke",    0,  0},
    {ActProto::Lan,           yes, no,  yes, "http",     0,  0},
    {ActProto::Romotec,       no,  yes, no,  nullptr,    0,  0},
    {ActProto::Rf433,         yes, no,  yes, nullptr,    0,  0},
    {ActProto::Rf868,         yes, no,  yes, nullptr,    0,  0},
    {ActProto::OlympiaSiren,  no,  yes, yes, nullptr,    0,  0},
    {ActProto::Siro,          no,  yes, no,  nullptr,    0,  0},
    {ActProto::Somfy,         no,  yes, no,  nullptr,    0,  0},
    {ActProto::Homematic,     yes, no,  yes, nullptr,    0,  0},
    {ActProto::OlympiaRemote, no,  yes, yes, nullptr,    0,  0},
    {ActProto::AlexaBell,     no,  yes, no,  nullptr,    0,  0},
    {ActProto::PcCommand,     yes, yes, yes, nullptr,    0,  0},
    {ActProto::Hue,           no,  yes, no,  nullptr,    0,  0},
};
// clang-format on

} // namespace

const MakeRow &Actuators::MakeRowOf(quint8 protocol)
{
    static const MakeRow none;
    static const std::array<const MakeRow *, 256> byProtocol = [] {
        std::array<const MakeRow *, 256> t{};
        t.fill(&none);
        for (const MakeRow &r : kRows)
            t[r.protocol] = &r;
        return t;
    }();
    return *byProtocol[protocol];
}
