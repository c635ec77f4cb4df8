#pragma once
// Deterministic configurations for benchmarks and tests. The small sample the demo shows
// lives in the program (model/DemoSample.h); it comes with this header.
#include "model/DemoSample.h"

// scale 1: 254 manual scenes of about 40 actions, 500 actuators in 50 zones (IR codes
// among them, several makes), timers and named markers; about as large as still fits
// the gateway's image. scale n: n times as many nodes (scene numbers stop at 254, so
// the extra triggers are of the other kinds and the scenes get more actions).
void BuildLargeConfiguration(Configuration &cfg, int scale = 1);
