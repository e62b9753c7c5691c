#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>
#include <memory>

class QPainter;
class QPaintDevice;
class QPicture;

// A page surface in inches from the top-left corner, y downwards. Reports draw
// through it without knowing whether the page goes to paper, to a PDF file, to
// the preview or to a test's recording.
class PrintTarget {
public:
    enum class Paper { Letter = 1, Legal = 2 };
    enum class Orientation { Portrait = 1, Landscape = 2 };

    virtual ~PrintTarget();

    // Prepares a new report: page size and orientation, the font face "Arial".
    virtual void Setup(Paper paper, Orientation orientation);
    // Ends the current page (the next drawing starts a new one).
    virtual void NewPage() = 0;
    // Ends the document.
    virtual void EndDoc() = 0;
    // After EndDoc: whether the document was made whole (a PDF file written to
    // the end); FailureText says why not.
    virtual bool Completed() const { return true; }
    virtual QString FailureText() const { return {}; }
    virtual bool IsPreview() const { return false; }
    virtual bool IsPrinter() const { return false; }

    // Work a preview does once its first page is on screen, before the page waits
    // for the user; false: the page does not wait (the run is stopping). The run
    // that sets it clears it when it ends. Other targets never call it.
    std::function<bool()> firstPageShown;

    // Drawing state.
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    bool fontBold = false;
    bool fontUnderline = false;
    int lineWidth = 1;

    // Measurements in inches, in the current font. They are the same on every
    // target: texts are measured at a fixed resolution.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // From the top of the line cell down to the baseline.
    double TextAscent() const;

    virtual void DrawText(double x, double y, const QString& text) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;

    double pageWidth() const { return pageWidth_; }
    double pageHeight() const { return pageHeight_; }
    QFont CurrentFont() const;

protected:
    const QFontMetricsF& Metrics() const;
    double pageWidth_ = 8.5;
    double pageHeight_ = 11;

private:
    mutable std::map<QString, QFontMetricsF> metrics_;
};

// One text or line on a recorded page.
struct RecordedItem {
    bool isLine = false;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    QString text;
    QString font;
    double size = 0;
    bool bold = false;
    bool underline = false;
    int lineWidth = 1;
};

// Keeps every text and line with its place and font, page by page, so a test can
// check a layout exactly.
class RecordingTarget : public PrintTarget {
public:
    void Setup(Paper paper, Orientation orientation) override;
    void NewPage() override;
    void EndDoc() override { ended = true; }
    void DrawText(double x, double y, const QString& text) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;

    // Finished pages, then the page being drawn (when it holds anything).
    QVector<QVector<RecordedItem>> pages;
    QVector<RecordedItem> current;
    bool ended = false;
    int setups = 0;
    // Texts of a page, top to bottom then left to right.
    QStringList Texts(int page) const;
    // The first item of a page with that text; null when there is none.
    const RecordedItem* Find(int page, const QString& text) const;
};

// Draws on a QPainter whose device is a printer (paper or PDF) or a picture.
class PainterTarget : public PrintTarget {
public:
    void DrawText(double x, double y, const QString& text) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;

protected:
    // The painter of the page being drawn and the device's dots per inch.
    virtual QPainter* Painter() = 0;
    virtual double Dpi() const = 0;
};

// Where a printed run goes and how: what the printer set-up chose.
struct PrinterSettings {
    QString printerName; // empty: the system's default printer
    QString pdfPath;     // not empty: a PDF file instead of a printer
    int copies = 1;
    bool collate = true;
    QPageSize paper; // invalid: each report's own paper
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode colorMode = QPrinter::Color;
};

// Paper or a PDF file through QPrinter; the document goes when it ends.
class PrinterTarget : public PainterTarget {
public:
    // printerName empty: the default printer; pdfPath: a PDF file instead.
    PrinterTarget(const QString& printerName, const QString& pdfPath = {});
    explicit PrinterTarget(const PrinterSettings& settings);
    ~PrinterTarget() override;

    void Setup(Paper paper, Orientation orientation) override;
    void NewPage() override;
    void EndDoc() override;
    bool Completed() const override { return failure_.isEmpty(); }
    QString FailureText() const override { return failure_; }
    bool IsPrinter() const override { return true; }
    QPrinter* printer() const { return printer_.get(); }
    int pagesPrinted() const { return pagesDone_; }

protected:
    QPainter* Painter() override;
    double Dpi() const override;

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    // The paper chosen for every report of the job; invalid: the report's own.
    QPageSize paper_;
    // A PDF is written under a work name and takes pdfPath_ only once whole.
    QString pdfPath_, pdfWork_;
    QString failure_;
    bool pageDirty_ = false;
    bool needNewPage_ = false;
    int pagesDone_ = 0;
};
