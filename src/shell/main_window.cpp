#include "main_window.h"

#include "conversions.h"
#include "error_reporter.h"
#include "program_state.h"
#include "settings_store.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace {
QScreen* screenOf(const QWidget* w) {
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QApplication::primaryScreen();
}

int twipsPerPixel(bool horizontal) {
    QScreen* s = QApplication::primaryScreen();
    const double dpi = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return qMax(1, qRound(1440.0 / (dpi > 0 ? dpi : 96.0)));
}
} // namespace

int MainScrn::TwipsPerPixelX() { return twipsPerPixel(true); }
int MainScrn::TwipsPerPixelY() { return twipsPerPixel(false); }

MainScrn::MainScrn(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MainScrn"));
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(mdi_);
    setWindowTitle(Core().AppTitle);
    LoadGeometry();
}

void MainScrn::LoadGeometry() {
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    long long left = 1000, top = 1000, width = 6300, height = 4000;
    try {
        left = GetSettingNumber(QStringLiteral("Settings"), QStringLiteral("MainLeft"), 1000);
        top = GetSettingNumber(QStringLiteral("Settings"), QStringLiteral("MainTop"), 1000);
        width = GetSettingNumber(QStringLiteral("Settings"), QStringLiteral("MainWidth"), 6300);
        height = GetSettingNumber(QStringLiteral("Settings"), QStringLiteral("MainHeight"), 4000);
    } catch (const std::exception& e) {
        // A saved position that cannot be read is reported; the rest of the
        // geometry keeps its default.
        HandleError(e, QStringLiteral("MainScrn.MDIForm_Load"));
    }
    const auto clampTwips = [](long long v) { return static_cast<int>(qBound(-10000000LL, v, 10000000LL)); };
    move(clampTwips(left) / tx, clampTwips(top) / ty);
    resize(qMax(1, clampTwips(width) / tx), qMax(1, clampTwips(height) / ty));
    FixPosition(this, 4000, 6300);
}

void MainScrn::SaveGeometry() {
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QString::number(x() * tx));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainTop"), QString::number(y() * ty));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QString::number(width() * tx));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainHeight"),
                QString::number(height() * ty));
}

void MainScrn::ShowCurrentCompanyName(const QString& name, bool useName) {
    ProgramState& s = State();
    QString company = name;
    if (!useName) {
        if (!s.hasCompany()) {
            setWindowTitle(s.AppTitle);
            return;
        }
        company = CStrX(s.rsCompany->value(QStringLiteral("Name1")));
    }
    setWindowTitle(s.AppTitle + QStringLiteral(" - ") + company);
}

void MainScrn::closeEvent(QCloseEvent* e) {
    // Every child closes first; one that refuses (unsaved changes, Cancel) keeps
    // the program running.
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    try {
        if (!isMinimized()) SaveGeometry();
    } catch (const std::exception& ex) {
        HandleError(ex, QStringLiteral("MainScrn.MDIForm_Unload"));
    }
    SaveCurrentCompany();
    e->accept();
}

void FixPosition(QWidget* w, int minHeight, int minWidth) {
    try {
        const int tx = MainScrn::TwipsPerPixelX(), ty = MainScrn::TwipsPerPixelY();
        if (minHeight > 0 && w->height() * ty < minHeight) w->resize(w->width(), minHeight / ty);
        if (minWidth > 0 && w->width() * tx < minWidth) w->resize(minWidth / tx, w->height());
        QScreen* screen = screenOf(w);
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        const int screenW = area.width() * tx, screenH = area.height() * ty;
        int left = w->x() * tx, top = w->y() * ty;
        const int width = w->width() * tx, height = w->height() * ty;
        if (left + width < 100 || left > screenW - 100) left = 0;
        if (top + height < 100 || top > screenH - 100) top = 0;
        w->move(left / tx, top / ty);
    } catch (...) {
    }
}

void SaveCurrentCompany() {
    try {
        ProgramState& s = State();
        const int number = s.hasCompany() ? CLngX(s.rsCompany->value(QStringLiteral("CompanyNumber"))) : 0;
        SaveSetting(QStringLiteral("CurrentCompany"), QStringLiteral("Number"), QString::number(number));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Company.SaveCurrentCompany"));
    }
}
