#include "app/ui/ProgramWindows.h"

void WireMonitorWindows(TForm1 &, Configuration &, EventChannel &)
{
}
