/*
 * Draws the page frame shared by the company reports, plus helpers for column totals and company
 * names. A report constructs the frame, calls Start once, tests Full after each line, calls
 * NextPage when the page is full and calls Finish at the end. Header raises page_ before it draws
 * each page, so the Footer that NextPage or Finish prints carries the number of the page it
 * closes. Font settings live on the shared PrintTarget, so each step sets the ones it depends on.
 */
#include "company_frame.h"

#include "conversions.h"
#include "print_primitives.h"
#include "version.h"

#include <QLocale>

void PrintColumnTotal(PrintTarget& t, double x, double y, const QString& amount,
                      const QString& sample) {
    // The single rule sits one and a half lines above y, under the last amount of the column.
    UnderLine(t, x, y - LineHt(t, 1.5), sample);
    PrintTextR(t, x, y, amount);
    UnderLineDbl(t, x, y, sample);
}

void PrintCompanyNames(PrintTarget& t, double x, double& y, const QString& prefix,
                       const Row& company, double right) {
    const QString first = prefix + CStrX(company.value(QStringLiteral("Name1")));
    const QVariant name2 = company.value(QStringLiteral("Name2"));
    const bool two = !IsEmptyString(name2);
    const QString second = two ? CStrX(name2) : QString();
    const double size = t.fontSize;
    double fitted = size;
    // Shrinks both lines together by half a point per pass until both fit or the smallest size is
    // reached. Name2 must fit in the width left after the prefix, since it is indented by it. For
    // example, a 12-point name that fits only at 10.5 takes four passes: 12, 11.5, 11 and 10.5.
    for (;;) {
        t.fontSize = fitted;
        const bool fits = t.TextWidth(first) <= right - x &&
                          (!two || t.TextWidth(second) <= right - x - t.TextWidth(prefix));
        if (fits || fitted <= kSmallestFitSize) break;
        fitted = qMax(kSmallestFitSize, fitted - 0.5);
    }
    // Measured while the fitted size is still set, so Name2's indent matches the prefix as it is
    // drawn.
    const double indent = t.TextWidth(prefix);
    t.fontSize = size;
    // Lines advance in the report's font; a smaller text keeps the baseline.
    auto draw = [&](double at, const QString& text) {
        const double ascent = t.TextAscent();
        t.fontSize = fitted;
        PrintTextFit(t, at, y + ascent - t.TextAscent(), text, right - at);
        t.fontSize = size;
    };
    draw(x, first);
    if (two) {
        // The line advance uses the report's size, restored above, not the fitted one.
        y += LineHt(t, 1);
        draw(x + indent, second);
    }
}

CompanyReportFrame::CompanyReportFrame(ReportContext& ctx, QString title, QString yearText,
                                       Measures m, std::function<void(double& y)> headings)
    : ctx_(ctx), title_(std::move(title)), yearText_(std::move(yearText)), m_(m),
      headings_(std::move(headings)), french_(ctx.French()) {}

double CompanyReportFrame::Start() {
    target().Setup(PrintTarget::Paper::Letter, m_.orientation);
    double y = 0;
    Header(y);
    return y;
}

void CompanyReportFrame::Header(double& y) {
    PrintTarget& t = target();
    if (t.IsPrinter()) {
        // The face is set anew so that it holds on the new page.
        t.fontName.clear();
        t.fontName = QStringLiteral("Arial");
    }
    ++page_;
    y = 0.5;
    PrintStandardLine(t, m_.left, y, m_.right, y);
    y += LineHt(t, 0.5);
    t.fontSize = 12;
    t.fontBold = true;
    PrintText(t, m_.left, y, title_);
    PrintTextR(t, m_.right, y,
               (french_ ? QStringLiteral("Année Fiscale ") : QStringLiteral("Taxation Year ")) +
                   yearText_);
    y += LineHt(t, 1.5);
    PrintStandardLine(t, m_.left, y, m_.right, y);
    y += LineHt(t, m_.stepLines);
    const QString prefix = french_ ? QStringLiteral("Compagnie : ") : QStringLiteral("Company:  ");
    PrintCompanyNames(t, m_.left, y, prefix, ctx_.company,
                      m_.namesRight > 0 ? m_.namesRight : m_.right);
    headings_(y);
}

QString CompanyReportFrame::FooterText(const QDateTime& when, bool french) {
    const QLocale system = QLocale::system();
    const QString date = system.toString(when.date(), QStringLiteral("dd-MMM-yy"));
    return (french ? QStringLiteral("Imprimé ") : QStringLiteral("Printed on ")) + date +
           (french ? QStringLiteral(" à ") : QStringLiteral(" at ")) +
           when.toString(QStringLiteral("HH:mm")) + QStringLiteral(" (Korimbo Ruva ") +
           AppVersion() + QLatin1Char(')');
}

void CompanyReportFrame::Footer() {
    PrintTarget& t = target();
    t.fontSize = 8;
    t.fontBold = false;
    t.fontUnderline = false;
    PrintText(t, m_.left, m_.footerY, FooterText(ctx_.printedAt, french_));
    PrintTextR(t, m_.right, m_.footerY, QStringLiteral("Page ") + QString::number(page_));
}

bool CompanyReportFrame::NextPage(double& y) {
    // The footer goes on before the page is ended. When the user stops, the next header is not
    // drawn and page_ is not raised.
    Footer();
    target().NewPage();
    if (ctx_.cancelled()) return false;
    Header(y);
    return true;
}

void CompanyReportFrame::Finish() {
    Footer();
    target().NewPage();
}
