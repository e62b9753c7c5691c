/*
 * Drawing helpers the reports call with a print target and a position: plain, right-aligned,
 * centred and width-fitted text, underlines, standard lines and blank input lines. Values come in
 * as QVariant, and a null value reads as empty text, which draws nothing. Each helper catches
 * exceptions and passes them to HandleError under a "Functions." name (InputLine under
 * "PrintReports."), so a failed drawing does not stop the report. The fitting helpers shrink the
 * font in half-point steps to kSmallestFitSize, then cut the text short, and put the size back
 * afterwards.
 */
#include "print_primitives.h"

#include "conversions.h"
#include "error_reporter.h"
#include "print_target.h"

namespace {
QString TextOf(const QVariant& v) {
    return v.isNull() ? QString() : CStrX(v);
}

template <typename F> void Guard(const char* name, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        // The helper's name follows "Functions.", as in "Functions.PrintText".
        HandleError(e, QStringLiteral("Functions.") + QLatin1String(name));
    }
}
} // namespace

// "(12.50)" is checked as "12.50"; "()" leaves nothing and is not an amount.
bool ReadsAsAmount(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) t = t.mid(1, t.size() - 2);
    return !t.isEmpty() && IsNumeric(t);
}

void PrintText(PrintTarget& t, double x, double y, const QVariant& value) {
    Guard("PrintText", [&] {
        const QString text = TextOf(value);
        if (!text.isEmpty()) t.DrawText(x, y, text);
    });
}

namespace {
// Cut short at the end, with "…", to fit the width in the current font; empty when
// not even "…" fits.
QString Elided(const PrintTarget& t, QString text, double width) {
    const QString dots = QStringLiteral("\u2026");
    while (!text.isEmpty() && t.TextWidth(text + dots) > width) {
        // A surrogate pair is dropped whole, and trailing spaces go, so "…" follows a whole
        // character and no space.
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    // Empty only when "…" alone is too wide; "…" alone when it fits but no text does.
    if (text.isEmpty() && t.TextWidth(dots) > width) return {};
    return text + dots;
}

// Restores the font size when the fitting ends, whatever happens.
struct SizeKeeper {
    PrintTarget& t;
    double size;
    ~SizeKeeper() { t.fontSize = size; }
};

// The text as it fits in the width: in a smaller font, set in the target, down to
// the smallest, and then cut short.
QString Fitted(PrintTarget& t, const QString& text, double width) {
    // Half-point steps, 10 to 9.5 to 9 and so on; qMax stops at kSmallestFitSize. The size is left
    // changed for the caller to put back.
    while (t.TextWidth(text) > width && t.fontSize > kSmallestFitSize)
        t.fontSize = qMax(kSmallestFitSize, t.fontSize - 0.5);
    return t.TextWidth(text) > width ? Elided(t, text, width) : text;
}

// Draws the text fitted in width; centre: x is the middle of the width.
void DrawFitted(PrintTarget& t, double x, double y, const QString& text, double width,
                bool centre) {
    if (text.isEmpty()) return;
    // Text that fits is drawn at the current size and the font is left untouched.
    if (t.TextWidth(text) <= width) {
        t.DrawText(centre ? x - t.TextWidth(text) / 2 : x, y, text);
        return;
    }
    const SizeKeeper keep{t, t.fontSize};
    // Taken before shrinking: an ascent of 0.15 before and 0.12 after draws the text 0.03 lower.
    const double ascent = t.TextAscent();
    const QString fitted = Fitted(t, text, width);
    if (fitted.isEmpty()) return;
    // A smaller text keeps the baseline of the line it stands on.
    t.DrawText(centre ? x - t.TextWidth(fitted) / 2 : x, y + ascent - t.TextAscent(), fitted);
}
} // namespace

void PrintTextFit(PrintTarget& t, double x, double y, const QVariant& value, double width) {
    Guard("PrintText", [&] { DrawFitted(t, x, y, TextOf(value), width, false); });
}

void PrintTextCFit(PrintTarget& t, double x, double y, const QVariant& value, double width) {
    Guard("PrintTextC", [&] { DrawFitted(t, x, y, TextOf(value), width, true); });
}

void PrintTextR(PrintTarget& t, double x, double y, const QVariant& value, double maxWidth) {
    Guard("PrintTextR", [&] {
        QString text = TextOf(value);
        // x is the right edge; characters go from the start, keeping the end of a number. A
        // maxWidth of 0 or less means no limit.
        if (maxWidth > 0)
            while (!text.isEmpty() && t.TextWidth(text) > maxWidth)
                text.remove(0, 1);
        if (text.isEmpty()) return;
        double left = x - t.TextWidth(text);
        // The closing parenthesis hangs past x, so the digits of "(12.50)" line up with those of
        // "12.50".
        if (text.endsWith(QLatin1Char(')')) && ReadsAsAmount(text))
            left = x - (t.TextWidth(text) - t.TextWidth(QStringLiteral(")")));
        t.DrawText(left, y, text);
    });
}

void PrintTextC(PrintTarget& t, double x, double y, const QVariant& value, double maxWidth) {
    Guard("PrintTextC", [&] {
        QString text = TextOf(value);
        if (maxWidth > 0)
            while (!text.isEmpty() && t.TextWidth(text) > maxWidth) {
                text.chop(1);
                if (!text.isEmpty() && t.TextWidth(text) > maxWidth) text.remove(0, 1);
            }
        if (text.isEmpty()) return;
        t.DrawText(x - t.TextWidth(text) / 2, y, text);
    });
}

double LineHt(PrintTarget& t, double n) {
    try {
        // n lines of the height of "A"; 0 after a failure.
        return n * t.TextHeight(QStringLiteral("A"));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Functions.LineHt"));
        return 0;
    }
}

void UnderLine(PrintTarget& t, double x, double y, const QString& sample) {
    Guard("UnderLine", [&] {
        // One line height below y, ending at x and as wide as sample, as under right-aligned text;
        // lineWidth goes back to 1 afterwards.
        const double at = y + t.TextHeight(QStringLiteral("A"));
        t.lineWidth = 3;
        t.DrawLine(x - t.TextWidth(sample), at, x, at);
        t.lineWidth = 1;
    });
}

void UnderLineDbl(PrintTarget& t, double x, double y, const QString& sample) {
    Guard("UnderLineDbl", [&] {
        const double at = y + t.TextHeight(QStringLiteral("A"));
        const double left = x - t.TextWidth(sample);
        t.lineWidth = 3;
        t.DrawLine(left, at, x, at);
        // The second line lies 0.03 below the first.
        t.DrawLine(left, at + 0.03, x, at + 0.03);
        t.lineWidth = 1;
    });
}

void PrintStandardLine(PrintTarget& t, double x1, double y1, double x2, double y2) {
    Guard("PrintStandardLine", [&] {
        t.lineWidth = 3;
        t.DrawLine(x1, y1, x2, y2);
    });
}

QString InputLine(PrintTarget& t, double width) {
    try {
        QString line;
        // Underscores are added until the width is reached, so the line can end up to one
        // underscore wider than width.
        while (t.TextWidth(line) < width)
            line += QLatin1Char('_');
        return line;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.InputLine"));
        return {};
    }
}
