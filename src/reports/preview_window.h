#pragma once

#include "print_target.h"

#include <QImage>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMdiSubWindow;
class QScrollArea;
class PreviewPage;

// The report preview: the page being drawn, at its true size, in a borderless
// child window at the top-left corner of the main window's client area. While it
// exists the main window's strip shows the preview toolbar (Next, Close, Print,
// Print page) in place of the employee count.
class Preview : public QWidget {
    Q_OBJECT
public:
    explicit Preview(QWidget* parent = nullptr);
    ~Preview() override;

    // A new preview window in the main window's client area, not shown yet.
    static Preview* Create();
    // Loads what a session's first preview would otherwise wait for: the report
    // fonts, drawn at the preview's size and measured, and the toolbar's icons.
    static void PrepareDrawing();

    // A new report: clears the page, sizes the window for a page of that size and
    // shows it at the top-left corner of the client area.
    void SetupPage(PrintTarget::Paper paper, PrintTarget::Orientation orientation,
                   double widthInches, double heightInches);
    void ClearPage();

    // The drawing surface of the page and its resolution (logical pixels per inch:
    // 1440 twips to the inch, so the page shows at its true size).
    QImage& pageImage() { return image_; }
    double pixelsPerInch() const;
    // Everything drawn on the page, kept so that the page can go to a printer.
    QVector<RecordedItem>& pageItems() { return items_; }
    // The drawing changed: show it.
    void PageChanged();

    // The page marker: "Paused" while a finished page waits for the user.
    const QString& pageMarker() const { return marker_; }
    void setPageMarker(const QString& marker);
    bool isPaused() const;
    // True once the window was closed (it goes soon after).
    bool isClosed() const { return closed_; }

    // The toolbar's buttons.
    void NextPage();    // "Next": the suspended report draws its next page
    void StopPreview(); // "Close": the report stops after this page, the report window closes
    void PrintPage();   // "PrintPage": the page on screen goes to the printer
    QAction* button(const QString& key) const;

    // Where "Print page" sends the page.
    std::function<std::unique_ptr<PrintTarget>()> printerTarget;

    QMdiSubWindow* subWindow() const;
    QScrollArea* scrollArea() const { return scroll_; }

signals:
    void markerChanged();
    // "Print": the report window prints the whole run once the preview is over.
    void printRequested();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildToolBar();
    void ShowToolBar(bool show);
    void FitToClientArea();

    QScrollArea* scroll_;
    PreviewPage* page_;
    QImage image_;
    QVector<RecordedItem> items_;
    PrintTarget::Paper paper_ = PrintTarget::Paper::Letter;
    PrintTarget::Orientation orientation_ = PrintTarget::Orientation::Portrait;
    QSize pageSize_; // logical pixels
    QString marker_;
    QList<QPointer<QAction>> buttons_;
    bool stripSwapped_ = false;
    bool closed_ = false;
};

// Draws the reports of a run on the preview, one page at a time: each finished
// page waits on screen, the user interface running, until the toolbar (or the
// report window) clears the page marker; the report then resumes where it stopped.
class PreviewTarget : public PainterTarget {
public:
    // window gives the preview window, creating it when needed, when a report sets
    // up its page; the window appears with the run's first report.
    explicit PreviewTarget(std::function<Preview*()> window);
    ~PreviewTarget() override;

    void Setup(Paper paper, Orientation orientation) override;
    void NewPage() override;
    void EndDoc() override;
    bool IsPreview() const override { return true; }
    void DrawText(double x, double y, const QString& text) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;

    Preview* window() const { return preview_; }

protected:
    QPainter* Painter() override;
    double Dpi() const override;

private:
    void EndPainting();

    std::function<Preview*()> open_;
    QPointer<Preview> preview_;
    std::unique_ptr<QPainter> painter_;
};
