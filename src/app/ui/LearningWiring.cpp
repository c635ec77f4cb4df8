#include "app/ui/ProgramWindows.h"

void WireLearningWindow(TForm1 &, Configuration &, EventChannel &)
{
}
