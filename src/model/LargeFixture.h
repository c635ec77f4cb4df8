#pragma once
// Deterministic configurations for benchmarks, tests, demos and screenshots.

class Configuration;

// scale 1: 254 manual scenes of about 40 actions, 500 actuators in 50 zones (IR codes
// among them, several makes), timers and named markers; about as large as still fits
// the gateway's image. scale n: n times as many nodes (scene numbers stop at 254, so
// the extra triggers are of the other kinds and the scenes get more actions).
void BuildLargeConfiguration(Configuration &cfg, int scale = 1);

// A small realistic configuration: a few rooms ("Wohnzimmer", "Küche", ...), actuators
// of several makes, triggers of every kind, named markers.
void BuildSampleConfiguration(Configuration &cfg);
