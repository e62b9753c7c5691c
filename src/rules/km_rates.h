#pragma once

// The four per-km rates of the operating cost benefit, kept in the program state.

// Built-in defaults: 0.27 standard and 0.24 for salespersons, both years.
void SetConstants();
// Start-up: the defaults, then each rate read from section Factors with the
// default as the value of a missing key.
void LoadConstants();
