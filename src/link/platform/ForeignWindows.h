#pragma once
// The top-level windows of other programs (the browser showing the map page), the
// platform's way (ForeignWindows_posix.cpp, ForeignWindows_win.cpp; the build compiles
// the one of its platform).
#include <QList>
#include <QRect>
#include <QString>

struct ForeignWindow
{
    quintptr handle = 0;
    QString title;
};

namespace Link {
// The visible, unowned, resizable top-level windows with their titles. Where the platform
// gives no portable way to list other programs' windows the list is empty.
QList<ForeignWindow> ListForeignWindows();
// Shows the window normally (not minimised or maximised) with this frame geometry.
void PlaceForeignWindow(quintptr handle, const QRect &frame);
} // namespace Link
