#include "link/platform/ForeignWindows.h"

// X11 and Wayland have no common way to list or move other programs' windows; the map
// watch then only keeps the fields enabled.
QList<ForeignWindow> Link::ListForeignWindows()
{
    return {};
}

void Link::PlaceForeignWindow(quintptr, const QRect &)
{
}
