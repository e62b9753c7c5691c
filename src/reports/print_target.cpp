/*
 * Measures text at a fixed 1200 dpi so every target gets the same widths in inches, and keeps one
 * set of font metrics per font state. RecordingTarget stores each drawn item with its font, page
 * by page, for tests to read back. PainterTarget turns inches into device dots, and PrinterTarget
 * drives a QPrinter to paper or to a PDF work file. The painter begins only on the first drawing,
 * page breaks wait until something more is drawn, and EndDoc checks that a PDF is whole before it
 * takes the user's path. Each report calls Setup, then draws, with NewPage between pages and
 * EndDoc at the end of the run.
 */
#include "print_target.h"

#include "work_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
// Texts are measured as on a 1200 dpi page, whatever the target.
constexpr double kMeasureDpi = 1200.0;

// A one-pixel image serves only as a measuring device at kMeasureDpi; it is built once, on first
// use, and shared by every target.
const QImage& MeasureDevice() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // Dots per meter from dots per inch: 1200 / 0.0254 is about 47244.
        const int dpm = qRound(kMeasureDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}
} // namespace

PrintTarget::~PrintTarget() = default;

// Letter is 8.5 by 11 inches and Legal 8.5 by 14, with the two sides swapped in landscape. The
// face goes back to Arial, but size, bold and underline stay as the last report left them.
void PrintTarget::Setup(Paper paper, Orientation orientation) {
    fontName = QStringLiteral("Arial");
    const double longSide = paper == Paper::Letter ? 11.0 : 14.0;
    if (orientation == Orientation::Portrait) {
        pageWidth_ = 8.5;
        pageHeight_ = longSide;
    } else {
        pageWidth_ = longSide;
        pageHeight_ = 8.5;
    }
}

// An empty face falls back to Arial, and a size of zero or less falls back to 10 points. With
// hinting off, glyph advances are not snapped to one device's pixels, so measured widths match
// what any target draws.
QFont PrintTarget::CurrentFont() const {
    QFont f(fontName.isEmpty() ? QStringLiteral("Arial") : fontName);
    f.setPointSizeF(fontSize > 0 ? fontSize : 10);
    f.setBold(fontBold);
    f.setUnderline(fontUnderline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

// The key holds face, size, bold and underline, for example "Arial|10|b-". std::map never moves
// its nodes on insert, so a reference returned earlier stays valid while more fonts are added.
const QFontMetricsF& PrintTarget::Metrics() const {
    // One set of metrics per font in use: measuring is the costly part of a page.
    const QString key = fontName + QLatin1Char('|') + QString::number(fontSize) + QLatin1Char('|') +
                        QLatin1Char(fontBold ? 'b' : '-') + QLatin1Char(fontUnderline ? 'u' : '-');
    auto it = metrics_.find(key);
    if (it == metrics_.end())
        it = metrics_.emplace(key, QFontMetricsF(CurrentFont(), &MeasureDevice())).first;
    return it->second;
}

// The advance is in 1200-dpi dots: 600 dots make 0.5 inch.
double PrintTarget::TextWidth(const QString& text) const {
    return Metrics().horizontalAdvance(text) / kMeasureDpi;
}

// The height is the font's line height, the same for any text.
double PrintTarget::TextHeight(const QString& text) const {
    Q_UNUSED(text);
    return Metrics().height() / kMeasureDpi;
}

double PrintTarget::TextAscent() const {
    return Metrics().ascent() / kMeasureDpi;
}

// --- Recording ------------------------------------------------------------------

void RecordingTarget::Setup(Paper paper, Orientation orientation) {
    // Each report starts on an empty current page. Items drawn since the last NewPage are dropped,
    // not kept as a page.
    PrintTarget::Setup(paper, orientation);
    ++setups;
    current.clear();
}

// The current page is appended even when empty, so two NewPage calls in a row leave a blank page.
void RecordingTarget::NewPage() {
    pages.append(current);
    current.clear();
}

// The font state is copied at draw time, so a test can check the size or bold of each text.
void RecordingTarget::DrawText(double x, double y, const QString& text) {
    RecordedItem i;
    i.x = x, i.y = y, i.text = text;
    i.font = fontName, i.size = fontSize, i.bold = fontBold, i.underline = fontUnderline;
    current.append(i);
}

void RecordingTarget::DrawLine(double x1, double y1, double x2, double y2) {
    RecordedItem i;
    i.isLine = true;
    i.x = x1, i.y = y1, i.x2 = x2, i.y2 = y2, i.lineWidth = lineWidth;
    current.append(i);
}

// A page index at or beyond pages.size() reads the page being drawn. Texts whose y values differ
// by at most 1e-6 count as one line and are ordered by x; stable_sort keeps drawing order for
// texts at the same place.
QStringList RecordingTarget::Texts(int page) const {
    const QVector<RecordedItem>& items = page < pages.size() ? pages[page] : current;
    QVector<RecordedItem> sorted;
    for (const RecordedItem& i : items)
        if (!i.isLine) sorted.append(i);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RecordedItem& a, const RecordedItem& b) {
                         if (qAbs(a.y - b.y) > 1e-6) return a.y < b.y;
                         return a.x < b.x;
                     });
    QStringList out;
    for (const RecordedItem& i : sorted)
        out << i.text;
    return out;
}

// The pointer points into pages or current, so it is only good until the next drawing or NewPage
// appends to them.
const RecordedItem* RecordingTarget::Find(int page, const QString& text) const {
    const QVector<RecordedItem>& items = page < pages.size() ? pages[page] : current;
    for (const RecordedItem& i : items)
        if (!i.isLine && i.text == text) return &i;
    return nullptr;
}

// --- Painting -------------------------------------------------------------------

void PainterTarget::DrawText(double x, double y, const QString& text) {
    // A null painter means the output failed or could not begin; the drawing is then skipped.
    QPainter* p = Painter();
    if (!p || text.isEmpty()) return;
    p->setFont(CurrentFont());
    p->setPen(Qt::black);
    const double dpi = Dpi();
    // The text's line cell has its top-left corner at (x, y).
    p->drawText(QRectF(x * dpi, y * dpi, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                text);
}

void PainterTarget::DrawLine(double x1, double y1, double x2, double y2) {
    QPainter* p = Painter();
    if (!p) return;
    const double dpi = Dpi();
    // Line widths are in the device's dots, as on a 300 dpi printer.
    QPen pen(Qt::black, qMax(1.0, lineWidth * dpi / 300.0));
    // Flat caps end the line exactly at its end points instead of stretching it by half the pen
    // width.
    pen.setCapStyle(Qt::FlatCap);
    p->setPen(pen);
    p->drawLine(QPointF(x1 * dpi, y1 * dpi), QPointF(x2 * dpi, y2 * dpi));
}

// Copies, collation, paper, duplex and colour keep the defaults of PrinterSettings.
PrinterTarget::PrinterTarget(const QString& printerName, const QString& pdfPath)
    : PrinterTarget([&] {
          PrinterSettings settings;
          settings.printerName = printerName;
          settings.pdfPath = pdfPath;
          return settings;
      }()) {}

// A path that exists but is not a file records the failure at once, so Painter never begins and
// EndDoc leaves the path alone. Otherwise the QPrinter writes to a fresh work name beside the
// path, never to the path itself.
PrinterTarget::PrinterTarget(const PrinterSettings& settings) {
    if (!settings.pdfPath.isEmpty()) {
        const QFileInfo info(settings.pdfPath);
        if (info.exists() && !info.isFile())
            failure_ = QStringLiteral("'%1' is not a file that can be written.")
                           .arg(QDir::toNativeSeparators(settings.pdfPath));
        pdfPath_ = settings.pdfPath;
        pdfWork_ = FreshWorkPath(pdfPath_, QStringLiteral("part"));
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfWork_);
    } else {
        const QPrinterInfo info = settings.printerName.isEmpty()
                                      ? QPrinterInfo::defaultPrinter()
                                      : QPrinterInfo::printerInfo(settings.printerName);
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer_->setDuplex(settings.duplex);
        printer_->setColorMode(settings.colorMode);
    }
    // A copy count of zero or less prints one copy.
    printer_->setCopyCount(qMax(1, settings.copies));
    printer_->setCollateCopies(settings.collate);
    paper_ = settings.paper;
    // With full-page mode on, the origin is the paper's corner rather than the printable area's,
    // which matches a layout measured from the top-left corner.
    printer_->setFullPage(true);
    printer_->setCreator(QStringLiteral("Korimbo Ruva"));
}

// A run dropped before EndDoc leaves no partial PDF under the work name.
PrinterTarget::~PrinterTarget() {
    if (painter_ && painter_->isActive()) painter_->end();
    if (!pdfWork_.isEmpty()) QFile::remove(pdfWork_);
}

void PrinterTarget::Setup(Paper paper, Orientation orientation) {
    PrintTarget::Setup(paper, orientation);
    // Each report of a run starts on a page of its own size, or on the paper the
    // user chose for the job; the layout stays in inches from the top-left corner.
    if (painter_ && pageDirty_) needNewPage_ = true;
    // The job's paper, when one was chosen, overrides the report's own. Page width and height are
    // then read from that paper in inches and swapped for landscape; without it, the base Letter
    // or Legal sizes stand.
    const QPageSize size =
        paper_.isValid() ? paper_
                         : QPageSize(paper == Paper::Letter ? QPageSize::Letter : QPageSize::Legal);
    printer_->setPageSize(size);
    printer_->setPageOrientation(orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                      : QPageLayout::Landscape);
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (paper_.isValid()) {
        const QSizeF inches = paper_.size(QPageSize::Inch);
        const bool portrait = orientation == Orientation::Portrait;
        pageWidth_ = portrait ? inches.width() : inches.height();
        pageHeight_ = portrait ? inches.height() : inches.width();
    }
}

// The painter begins only on the first drawing, after Setup has set the first page's size and
// orientation. If begin fails for a PDF, the failure is recorded; for a printer, null is returned
// and the next call tries begin again.
QPainter* PrinterTarget::Painter() {
    if (!failure_.isEmpty()) return nullptr;
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            painter_.reset();
            if (!pdfPath_.isEmpty())
                failure_ = QStringLiteral("The file '%1' cannot be written.")
                               .arg(QDir::toNativeSeparators(pdfPath_));
            return nullptr;
        }
    } else if (needNewPage_) {
        printer_->newPage();
        needNewPage_ = false;
    }
    pageDirty_ = true;
    return painter_.get();
}

double PrinterTarget::Dpi() const {
    return printer_->resolution();
}

void PrinterTarget::NewPage() {
    // The next drawing starts a new page; ending the document right after this
    // adds no blank page.
    if (pageDirty_) {
        // pagesDone_ counts only pages that hold drawing.
        ++pagesDone_;
        needNewPage_ = true;
        pageDirty_ = false;
    }
}

void PrinterTarget::EndDoc() {
    // The page still open counts as printed. drawn records whether the painter ever began, and the
    // result of end() is kept for the PDF check.
    if (pageDirty_) ++pagesDone_;
    const bool drawn = painter_ != nullptr;
    bool ended = true;
    if (painter_ && painter_->isActive()) ended = painter_->end();
    painter_.reset();
    pageDirty_ = needNewPage_ = false;
    // Printers, PDFs that never began and failed PDFs stop here, so the user's path is not
    // touched.
    if (pdfPath_.isEmpty() || !drawn || !failure_.isEmpty()) return;
    // The writer does not report a full disk: a whole file ends with its trailer.
    QFile file(pdfWork_);
    // The last 6 bytes are read; after trimming, they must end with "%%EOF". A file shorter than 6
    // bytes leaves tail empty and counts as cut short.
    QByteArray tail;
    if (file.open(QIODevice::ReadOnly) && file.size() >= 6 && file.seek(file.size() - 6))
        tail = file.read(6);
    file.close();
    if (!ended || !tail.trimmed().endsWith("%%EOF")) {
        failure_ = QStringLiteral("The file '%1' cannot be written: it could not be written to "
                                  "the end (is the disk full?).")
                       .arg(QDir::toNativeSeparators(pdfPath_));
        QFile::remove(pdfWork_);
        return;
    }
    // The work file is synced to disk before it replaces the user's file. An error from either
    // step becomes the failure text, and the work file is removed.
    try {
        SyncFile(pdfWork_);
        MoveIntoPlace(pdfWork_, pdfPath_);
    } catch (const std::exception& e) {
        failure_ = QString::fromUtf8(e.what());
        QFile::remove(pdfWork_);
    }
}
