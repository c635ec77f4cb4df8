#include "app/ui/ProgramWindows.h"

void WireCommandWindows(TForm1 &, Configuration &, EventChannel &)
{
}
