#pragma once

#include <QString>

#include <optional>

// The four per-km rates of the operating cost benefit, kept in the program state.

// Built-in defaults: 0.27 standard and 0.24 for salespersons, both years.
void SetConstants();
// Start-up: the defaults, then each rate read from section Factors with the
// default as the value of a missing key.
void LoadConstants();
// Asks for one rate until the answer is valid; an empty answer keeps the rate.
float GetPerKmRate(const QString& prompt, float currentRate);
// A rate as typed (the locale's number forms, or a plain decimal point): the rate,
// or none with the message that refuses it: it must be a number from 0 to 0.99.
std::optional<float> ReadPerKmRate(const QString& text, QString* refusal);

// The four rates, in the order they are asked for.
enum class KmRate { Current, CurrentSalesperson, Planning, PlanningSalesperson };
// The rate in the program state.
float& KmRateOf(KmRate which);
// Sets the rates of both years: the general one and the salespersons'.
void SetKmRates(float general, float salespersons);
// Writes the rate in the program state to the settings.
void SaveKmRate(KmRate which);
// Asks for the four rates in turn and writes all four to the settings.
void GetConstants();
// The reset command: asks, then puts the defaults back and asks for the four rates.
void ResetConstants();
// The decimal text a rate is written and proposed as ("0.27").
QString RateText(float rate);
