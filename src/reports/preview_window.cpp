/*
 * Shows a report page as it is drawn, in a borderless child window of the shell, and lets the
 * report pause after each page. PreviewTarget is the print target a report draws on: Setup gets or
 * reopens the Preview through its factory and sizes the page image, and DrawText and DrawLine
 * record each item in the window's item list, paint it on the image, end the painter and repaint.
 * NewPage marks the page "Paused" and runs a local event loop until a toolbar action or closing
 * the window clears the marker, or the window is destroyed. The recorded items let PrintPage
 * redraw the same page on a printer target. The toolbar actions are handed to the shell's strip
 * while the window lives and taken back on close or destruction.
 */
#include "preview_window.h"

#include "captions.h"
#include "core_state.h"
#include "error_reporter.h"
#include "icons.h"
#include "shell.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

namespace {

// NewPage sets this marker and isPaused compares with it ignoring case; any other value, empty
// included, lets a waiting report go on.
const QString kPaused = QStringLiteral("Paused");

// Drawn in code on a transparent 24x24 pixmap: a page with a cut corner, text lines, and a small
// rounded box over its lower right.
QIcon PrintPageIcon() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1f, 0x3a, 0x68);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF(
        {QPointF(4, 2), QPointF(14, 2), QPointF(18, 6), QPointF(18, 21), QPointF(4, 21)}));
    // y takes 8, 11 and 14; 17 is past 16, so three text lines.
    for (int y = 8; y <= 16; y += 3)
        p.drawLine(QPointF(7, y), QPointF(15, y));
    p.setBrush(QColor(0xe8, 0xee, 0xf8));
    p.drawRoundedRect(QRectF(11, 14, 12, 7), 1.5, 1.5);
    return QIcon(pm);
}

} // namespace

// The page itself: the drawing surface shown at its true size.
class PreviewPage : public QWidget {
public:
    // Created as a child of the preview; QScrollArea::setWidget then moves it into the scroll
    // area's viewport.
    explicit PreviewPage(Preview* preview) : QWidget(preview), preview_(preview) {
        setObjectName(QStringLiteral("picPage"));
        // paintEvent covers the whole rect itself, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Before the first SetupPage the image is null and the page stays white; the image carries its
    // device pixel ratio, so it is drawn at its logical size.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QImage& image = preview_->pageImage();
        if (!image.isNull()) p.drawImage(QPointF(0, 0), image);
    }

private:
    Preview* preview_;
};

Preview::Preview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Preview"));
    setWindowTitle(QStringLiteral("Preview Report"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);

    // setWidgetResizable(false) keeps the page at the fixed size SetupPage gives it; the area
    // scrolls instead of stretching it.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrPage"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setPalette(pal);
    scroll_->viewport()->setAutoFillBackground(true);
    page_ = new PreviewPage(this);
    scroll_->setWidget(page_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll_);

    EnterAsTab(this);
    // WidgetWithChildrenShortcut: Escape acts only while focus is in the preview or one of its
    // children, which SetupPage's setFocus and StrongFocus allow.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        try {
            StopPreview();
        } catch (const std::exception&) {
        }
    });

    // The actions must exist before ShowToolBar hands buttons_ to the shell; an empty list would
    // show nothing.
    BuildToolBar();
    ShowToolBar(true);
    FixLanguageCaptions(this);
}

// After closeEvent has already hidden the buttons, stripSwapped_ is false and this does nothing.
Preview::~Preview() {
    ShowToolBar(false);
}

// Returns nullptr when there is no shell, and callers must allow for it.
Preview* Preview::Create() {
    Shell* shell = TheShell();
    if (!shell) return nullptr;
    auto* preview = new Preview;
    QMdiSubWindow* sub = shell->addChild(preview);
    // No border: the page fills the window and the window cannot be moved.
    sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    // The window follows the client area when the main window is resized.
    shell->onClientAreaResized(preview, [preview] {
        // After the window is closed a resize of the client area leaves it alone.
        if (!preview->closed_) preview->FitToClientArea();
    });
    return preview;
}

// Draws a text of printable ASCII and accented letters in each of the eight cases, two weights by
// four sizes, measuring and drawing it on a throwaway 64x64 image; then asks for each toolbar
// icon's pixmap at the toolbar icon size and drops it.
void Preview::PrepareDrawing() {
    // A small page drawn as the preview draws: each face and size the reports use.
    class Sample : public PainterTarget {
    public:
        Sample() : image_(64, 64, QImage::Format_RGB32) {
            // The preview page's resolution: its fonts at their size on screen.
            const int dotsPerMeter = qRound(Dpi() / 0.0254);
            image_.setDotsPerMeterX(dotsPerMeter);
            image_.setDotsPerMeterY(dotsPerMeter);
        }
        void NewPage() override {}
        void EndDoc() override {}
        void draw() {
            QPainter painter(&image_);
            // Painter() returns this only while draw runs; it is reset before the local painter
            // goes out of scope.
            painter_ = &painter;
            for (const bool bold : {false, true})
                for (const double size : {8.0, 9.0, 10.0, 12.0}) {
                    fontBold = bold;
                    fontSize = size;
                    const QString text = QStringLiteral(
                        " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                        "abcdefghijklmnopqrstuvwxyz{|}~àâçéèêëîïôùûüÀÂÇÉÈÊËÎÏÔÙÛÜ");
                    // The width is not used; the measuring itself is what is wanted.
                    TextWidth(text);
                    DrawText(0, 0, text);
                }
            painter_ = nullptr;
        }

    protected:
        QPainter* Painter() override { return painter_; }
        // The same formula as Preview::pixelsPerInch, so the sample is drawn at the page's
        // resolution.
        double Dpi() const override { return 1440.0 / TwipsPerPixelX(); }

    private:
        QImage image_;
        QPainter* painter_ = nullptr;
    };
    Sample().draw();
    const int side = QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    for (const QIcon& icon :
         {ToolbarIcon(QStringLiteral("Next")), ToolbarIcon(QStringLiteral("Print")),
          PrintPageIcon(), QApplication::style()->standardIcon(QStyle::SP_BrowserStop)})
        icon.pixmap(side);
}

// Null when the preview is not inside an MDI subwindow, as when it was built directly rather than
// through Create.
QMdiSubWindow* Preview::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

// 1440 twips to the inch: 15 twips per pixel gives 96 pixels per inch.
double Preview::pixelsPerInch() const {
    return 1440.0 / TwipsPerPixelX();
}

// The array order is the order of buttons_ and of the buttons handed to the shell; Print has no
// member function and emits printRequested instead.
void Preview::BuildToolBar() {
    QStyle* style = QApplication::style();
    const struct {
        const char* key;
        const char* tip;
        QIcon icon;
        void (Preview::*action)();
    } buttons[] = {
        {"Next", "Next page", ToolbarIcon(QStringLiteral("Next")), &Preview::NextPage},
        {"Close", "Stop report preview", style->standardIcon(QStyle::SP_BrowserStop),
         &Preview::StopPreview},
        {"Print", "Print report", ToolbarIcon(QStringLiteral("Print")), nullptr},
        {"PrintPage", "Print page", PrintPageIcon(), &Preview::PrintPage},
    };
    for (const auto& b : buttons) {
        // The buttons go with the window.
        auto* a = new QAction(b.icon, QString(), this);
        // The key becomes the object name, which button() searches.
        a->setObjectName(QLatin1String(b.key));
        a->setToolTip(QLatin1String(b.tip));
        // Copied out so the lambda holds the member pointer itself, not the loop's reference into
        // an array that ends with this function.
        const auto action = b.action;
        connect(a, &QAction::triggered, this, [this, action] {
            // A failure of a preview button is ignored.
            try {
                if (action)
                    (this->*action)();
                else
                    emit printRequested();
            } catch (const std::exception&) {
            }
        });
        buttons_.append(a);
    }
}

// Compared ignoring case, so "printpage" finds "PrintPage"; null when there is no such key or the
// action was deleted.
QAction* Preview::button(const QString& key) const {
    for (const QPointer<QAction>& a : buttons_)
        if (a && a->objectName().compare(key, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

void Preview::ShowToolBar(bool show) {
    Shell* shell = TheShell();
    if (!shell) return;
    QList<QAction*> buttons;
    // buttons_ holds QPointers; deleted actions read as null and are left out.
    for (const QPointer<QAction>& a : std::as_const(buttons_))
        if (a) buttons << a;
    if (show) {
        shell->ShowPreviewButtons(buttons);
        stripSwapped_ = true;
    } else if (stripSwapped_) {
        shell->HidePreviewButtons(buttons);
        stripSwapped_ = false;
    }
}

// Letter, 8.5 by 11 inches at 96 ppi, gives 816x1056 logical pixels; with a device pixel ratio of
// 2 the image is 1632x2112 real pixels, drawn at 816x1056.
void Preview::SetupPage(PrintTarget::Paper paper, PrintTarget::Orientation orientation,
                        double widthInches, double heightInches) {
    paper_ = paper;
    orientation_ = orientation;
    const double ppi = pixelsPerInch();
    pageSize_ = QSize(qRound(widthInches * ppi), qRound(heightInches * ppi));
    const qreal ratio = devicePixelRatioF();
    image_ = QImage(pageSize_ * ratio, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    // Point sizes then come out at their true size on the page.
    const int dotsPerMeter = qRound(ppi / 0.0254);
    image_.setDotsPerMeterX(dotsPerMeter);
    image_.setDotsPerMeterY(dotsPerMeter);
    // Also empties the item list, so the previous report's items never go to the printer with this
    // page.
    ClearPage();
    page_->setFixedSize(pageSize_);
    if (QMdiSubWindow* sub = subWindow()) {
        // FitToClientArea's geometry only applies to a normal window.
        if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
        FitToClientArea();
        sub->show();
        if (Shell* shell = TheShell()) shell->activateChild(sub);
    } else {
        show();
    }
    // Each new page starts at its top-left corner.
    scroll_->ensureVisible(0, 0);
    setFocus();
}

void Preview::FitToClientArea() {
    QMdiSubWindow* sub = subWindow();
    Shell* shell = TheShell();
    if (!sub || !shell || pageSize_.isEmpty()) return;
    // The whole page when the client area has room for it; otherwise the client
    // area, and the page scrolls.
    const QSize area = shell->clientAreaSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A horizontal bar takes away height, so vertical is checked again. Client area 800x1060, page
    // 816x1056, bar 16: vertical false, horizontal 816 > 800 true, then 1056 + 16 > 1060 makes
    // vertical true, giving 800x1060. With a 1000x1200 area the window is exactly 816x1056.
    bool vertical = pageSize_.height() > area.height();
    const bool horizontal = pageSize_.width() + (vertical ? bar : 0) > area.width();
    if (horizontal && !vertical) vertical = pageSize_.height() + bar > area.height();
    const int w = qMin(area.width(), pageSize_.width() + (vertical ? bar : 0));
    const int h = qMin(area.height(), pageSize_.height() + (horizontal ? bar : 0));
    sub->setGeometry(0, 0, w, h);
}

void Preview::ClearPage() {
    // Before the first SetupPage the image is null and there is nothing to fill.
    if (!image_.isNull()) image_.fill(Qt::white);
    items_.clear();
    page_->update();
}

void Preview::PageChanged() {
    page_->update();
}

void Preview::setPageMarker(const QString& marker) {
    marker_ = marker;
    emit markerChanged();
}

bool Preview::isPaused() const {
    return marker_.compare(kPaused, Qt::CaseInsensitive) == 0;
}

void Preview::NextPage() {
    // An empty marker emits markerChanged, which ends NewPage's wait; the page is cleared so the
    // next page starts blank.
    setPageMarker(QString());
    ClearPage();
}

void Preview::StopPreview() {
    CoreState& core = Core();
    // Clearing the marker ends any NewPage wait; the cancel values are set in the core state.
    setPageMarker(QString());
    core.status().cancelMarker = QStringLiteral("X");
    core.CancelPrint = true;
}

void Preview::PrintPage() {
    // Nothing happens without a factory or when it gives no target.
    if (!printerTarget) return;
    std::unique_ptr<PrintTarget> t = printerTarget();
    if (!t) return;
    // The page is drawn again, item by item, on paper.
    t->Setup(paper_, orientation_);
    for (const RecordedItem& i : std::as_const(items_)) {
        if (i.isLine) {
            t->lineWidth = i.lineWidth;
            t->DrawLine(i.x, i.y, i.x2, i.y2);
        } else {
            t->fontName = i.font;
            t->fontSize = i.size;
            t->fontBold = i.bold;
            t->fontUnderline = i.underline;
            t->DrawText(i.x, i.y, i.text);
        }
    }
    // Ends the one page and then the document.
    t->NewPage();
    t->EndDoc();
}

void Preview::closeEvent(QCloseEvent* e) {
    // Closed while a page waits: the run stops as with "Close".
    if (isPaused()) StopPreview();
    closed_ = true;
    // The buttons go with the window.
    ShowToolBar(false);
    if (Shell* shell = TheShell()) shell->RemoveFromOpenWindowsList(windowTitle());
    e->accept();
}

// --- The preview as a print target ------------------------------------------

PreviewTarget::PreviewTarget(std::function<Preview*()> window) : open_(std::move(window)) {}

// A painter still active on the page image is ended.
PreviewTarget::~PreviewTarget() {
    EndPainting();
}

void PreviewTarget::EndPainting() {
    // Ended before SetupPage replaces the image and between drawings, so no painter stays open on
    // the page.
    if (painter_ && painter_->isActive()) painter_->end();
}

void PreviewTarget::Setup(Paper paper, Orientation orientation) {
    try {
        // The base Setup comes first; pageWidth_ and pageHeight_ are read after it. preview_ is a
        // QPointer, so a deleted window reads as null and open_ gives a new one.
        PrintTarget::Setup(paper, orientation);
        EndPainting();
        if ((!preview_ || preview_->isClosed()) && open_) preview_ = open_();
        if (preview_) preview_->SetupPage(paper, orientation, pageWidth_, pageHeight_);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.SetupPrintObj"));
    }
}

void PreviewTarget::NewPage() {
    try {
        EndPainting();
        if (!preview_) return;
        preview_->PageChanged();
        preview_->setPageMarker(kPaused);
        // Work left for when the first page is up runs with the page on screen.
        if (const auto work = std::exchange(firstPageShown, {}); work && !work()) {
            // The work may have closed or deleted the window, so preview_ is checked again.
            if (preview_) preview_->setPageMarker(QString());
            return;
        }
        // The page stays on screen and the report waits here, the user interface
        // running, until a button clears the marker or the window goes.
        QEventLoop loop;
        QObject::connect(preview_, &Preview::markerChanged, &loop, &QEventLoop::quit);
        // When the window is deleted no markerChanged comes; destroyed ends the loop and the null
        // QPointer ends the while.
        QObject::connect(preview_, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Entered again when the loop quit with the marker still "Paused".
        while (preview_ && !preview_->isClosed() && preview_->isPaused())
            loop.exec();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Functions.PrinterNewPage"));
    }
}

void PreviewTarget::EndDoc() {
    try {
        EndPainting();
        // The run's end clears the marker, so the window does not stay paused.
        if (preview_) preview_->setPageMarker(QString());
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Functions.PrinterEndDoc"));
    }
}

QPainter* PreviewTarget::Painter() {
    // Null without a window or before SetupPage; callers then skip drawing. The painter is begun
    // again for each item, since each drawing ends it.
    if (!preview_ || preview_->pageImage().isNull()) return nullptr;
    if (!painter_) painter_ = std::make_unique<QPainter>();
    if (!painter_->isActive()) {
        if (!painter_->begin(&preview_->pageImage())) return nullptr;
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->setRenderHint(QPainter::TextAntialiasing);
    }
    return painter_.get();
}

double PreviewTarget::Dpi() const {
    // 96 when there is no window.
    return preview_ ? preview_->pixelsPerInch() : 96.0;
}

void PreviewTarget::DrawText(double x, double y, const QString& text) {
    // Empty text is neither recorded nor drawn; the item keeps the font state at the time of the
    // call.
    if (!preview_ || text.isEmpty()) return;
    RecordedItem i;
    i.x = x, i.y = y, i.text = text;
    i.font = fontName, i.size = fontSize, i.bold = fontBold, i.underline = fontUnderline;
    preview_->pageItems().append(i);
    PainterTarget::DrawText(x, y, text);
    // The page is shown between drawings: no painter stays open on it.
    EndPainting();
    preview_->PageChanged();
}

void PreviewTarget::DrawLine(double x1, double y1, double x2, double y2) {
    if (!preview_) return;
    RecordedItem i;
    i.isLine = true;
    i.x = x1, i.y = y1, i.x2 = x2, i.y2 = y2, i.lineWidth = lineWidth;
    preview_->pageItems().append(i);
    if (QPainter* p = Painter()) {
        // On the screen a line's width is in pixels.
        const double dpi = Dpi();
        // Coordinates are multiplied by the dpi, so x 1.5 at 96 ppi is pixel 144; lineWidth 3 is a
        // 3-pixel pen and 0 becomes 1.
        QPen pen(Qt::black, qMax(1, lineWidth));
        pen.setCapStyle(Qt::FlatCap);
        p->setPen(pen);
        p->drawLine(QPointF(x1 * dpi, y1 * dpi), QPointF(x2 * dpi, y2 * dpi));
    }
    EndPainting();
    preview_->PageChanged();
}
