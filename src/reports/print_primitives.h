#pragma once

#include <QString>
#include <QVariant>

class PrintTarget;

// The drawing operations every report uses, in inches on the target.

// Left edge at x, top at y. A null value draws nothing.
void PrintText(PrintTarget& t, double x, double y, const QVariant& value);
// The same within a column width wide: a text too wide is drawn smaller, half a
// point at a time down to kSmallestFitSize, on the baseline of the line, and is
// then cut short with "…" when it still does not fit. The font is left as it was.
void PrintTextFit(PrintTarget& t, double x, double y, const QVariant& value, double width);
// Centred on x, fitted in the same way within width.
void PrintTextCFit(PrintTarget& t, double x, double y, const QVariant& value, double width);
// The smallest font a text is shrunk to before it is cut short.
constexpr double kSmallestFitSize = 6;
// The space kept between a fitted text and the next column.
constexpr double kColumnGap = 0.05;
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
