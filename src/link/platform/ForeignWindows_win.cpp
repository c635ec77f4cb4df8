/*
 * Lists and places other programs' windows through the Win32 API. EnumWindows calls collectWindow
 * for the top-level windows, and the handles gathered there can later be given to
 * PlaceForeignWindow.
 */
#include "link/platform/ForeignWindows.h"

#include <windows.h>

namespace {
// Returns TRUE even for a window it skips, since FALSE would end the enumeration.
BOOL CALLBACK collectWindow(HWND hwnd, LPARAM param)
{
    auto *out = reinterpret_cast<QList<ForeignWindow> *>(param);
    if (!IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER) != nullptr)
        return TRUE;
    if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME) == 0)
        return TRUE; // not resizable
    wchar_t title[512];
    const int n = GetWindowTextW(hwnd, title, int(sizeof title / sizeof title[0]));
    if (n <= 0)
        return TRUE;
    out->append(ForeignWindow{quintptr(hwnd), QString::fromWCharArray(title, n)});
    return TRUE;
}
} // namespace

QList<ForeignWindow> Link::ListForeignWindows()
{
    QList<ForeignWindow> out;
    // EnumWindows returns after the last callback, so the pointer to the local list stays valid
    // throughout.
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

void Link::PlaceForeignWindow(quintptr handle, const QRect &frame)
{
    const HWND hwnd = reinterpret_cast<HWND>(handle);
    // The window may have closed since it was listed.
    if (!IsWindow(hwnd))
        return;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetWindowPos(hwnd, nullptr, frame.x(), frame.y(), frame.width(), frame.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}
