#include "app/ui/ProgramWindows.h"

void WireDiagnosticsWindows(TForm1 &, Configuration &, EventChannel &)
{
}
