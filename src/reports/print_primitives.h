#pragma once

#include <QString>
#include <QVariant>

class PrintTarget;

// The drawing operations every report uses, in inches on the target.

// Left edge at x, top at y. A null value draws nothing.
void PrintText(PrintTarget& t, double x, double y, const QVariant& value);
// Ends at x. A negative amount in parentheses lets its ")" hang right of x, so its
// digits line up with those of positive amounts. maxWidth > 0 drops leading
// characters until the text fits.
void PrintTextR(PrintTarget& t, double x, double y, const QVariant& value, double maxWidth = 0);
// Centred on x; maxWidth > 0 drops characters from both ends until it fits.
void PrintTextC(PrintTarget& t, double x, double y, const QVariant& value, double maxWidth = 0);
// n lines of the current font (the height of "A").
double LineHt(PrintTarget& t, double n = 1);
// A rule under a right-aligned amount ending at x, as long as the sample.
void UnderLine(PrintTarget& t, double x, double y, const QString& sample);
// Two rules, 0.03 inch apart, under a total.
void UnderLineDbl(PrintTarget& t, double x, double y, const QString& sample);
// A solid line of width 3 (the width stays 3).
void PrintStandardLine(PrintTarget& t, double x1, double y1, double x2, double y2);
// Underscores at least as wide as the given width, for a blank to fill in by hand.
QString InputLine(PrintTarget& t, double width);

// A text that reads as a number the way amounts are printed (groups, and a
// negative in parentheses).
bool ReadsAsAmount(const QString& text);
