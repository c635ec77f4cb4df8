// Fuzz target: the coordinate fields and the map page's answer (its window title), as the
// astro window reads them.
#include "link/Astro.h"

#include <cstdint>

// Feeds one input, decoded as UTF-8, to the coordinate parser, the title reader and the key
// filter; only an accepted title with unexpected characters traps, otherwise the calls merely have
// to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Link::FormatCoordinate(Link::ParseCoordinate(text));
    QString latitude, longitude;
    if (Link::ParseGeocodingTitle(text, &latitude, &longitude)) {
        for (const QString *v : {&latitude, &longitude})
            for (QChar c : *v)
                if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-'))
                    __builtin_trap();
        Link::ParseCoordinate(latitude);
    }
    QString latField = QStringLiteral("52.523"), lonField = QStringLiteral("13.411");
    Link::ApplyGeocodingTitle(text, latField, lonField);
    QString typed;
    // Replays the input as typing: each key is judged against what was accepted before it, for at
    // most 64 keys.
    for (QChar c : text.left(64)) {
        const QChar accepted = Link::FilterCoordinateKey(typed, c);
        if (!accepted.isNull())
            typed += accepted;
    }
    return 0;
}
