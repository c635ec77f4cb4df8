#include "app/ui/ProgramWindows.h"

void WireAstroWindows(TForm1 &, Configuration &, EventChannel &)
{
}
