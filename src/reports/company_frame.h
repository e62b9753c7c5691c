#pragma once

#include "report_context.h"

#include <QString>

#include <functional>

// A company total ending at x on line y: a rule under the last amount above, the
// total, and a double rule under it, each as long as the sample.
void PrintColumnTotal(PrintTarget& t, double x, double y, const QString& amount,
                      const QString& sample);

// The company's names from x: the prefix and Name1, then, when there is one, Name2
// on the next line under Name1; y is left on the last line. Both lines end by
// right: names too long for it make both lines smaller alike, so that Name2 still
// stands under Name1, and are cut short at the smallest size.
void PrintCompanyNames(PrintTarget& t, double x, double& y, const QString& prefix,
                       const Row& company, double right);

// The frame the company reports share: the page header with the title, the year
// and the company, the report's column headings, the footer, and the page cycle.
class CompanyReportFrame {
public:
    struct Measures {
        double left = 0.5;
        double right = 7.7;
        double stepLines = 1; // lines after the second rule
        double footerY = 10;
        double pageBottom = 9.8;
        // Where the company's names end when the headings put something at the
        // right of their line; 0: at the right edge.
        double namesRight = 0;
        PrintTarget::Orientation orientation = PrintTarget::Orientation::Portrait;
    };

    // headings draws the report's column headings from y and advances it.
    CompanyReportFrame(ReportContext& ctx, QString title, QString yearText, Measures m,
                       std::function<void(double& y)> headings);

    // Sets the page up and draws the first header; returns the first line's y.
    double Start();
    // The current page is full.
    bool Full(double y) const { return y > m_.pageBottom; }
    // Footer, end of page; false when the user asked to stop. Otherwise the next
    // page's header, and y is its first line.
    bool NextPage(double& y);
    // The footer and the end of the last page.
    void Finish();
    int page() const { return page_; }
    bool French() const { return french_; }
    PrintTarget& target() const { return *ctx_.target; }

    // "Printed on 05-Mar-15 at 14:30 (Korimbo Ruva 1.0.0)" and its French form.
    static QString FooterText(const QDateTime& when, bool french);

private:
    void Header(double& y);
    void Footer();

    ReportContext& ctx_;
    QString title_, yearText_;
    Measures m_;
    std::function<void(double&)> headings_;
    bool french_;
    int page_ = 0;
};
