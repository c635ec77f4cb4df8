/*
 * Turns the configured place and twilight offsets into one line of text per day for days 1 to 366
 * and returns the lines joined as bytes.
 */
#include "generate/AstroInc.h"

#include "generate/DeviceSettings.h"
#include "link/Astro.h"

QByteArray Generate::GenerateAstroInc(const DeviceSettings &s)
{
    const double lat = Link::ParseCoordinate(s.latitude);
    const double lon = Link::ParseCoordinate(s.longitude);
    const AstroSettings as{s.sunriseMove, s.sunsetMove, s.gmt};
    TwilightPair last;
    QByteArray out;
    // Five characters, a comma, five characters and CR LF make 13 bytes per day.
    out.reserve(366 * 13);
    for (int day = 1; day <= 366; ++day) {
        const TwilightPair t = TwilightTimes(day, false, lat, lon, as, last);
        out += Link::FormatAstroIncTime(t.morning).toLatin1();
        out += ',';
        out += Link::FormatAstroIncTime(t.evening).toLatin1();
        out += "\r\n";
    }
    return out;
}
