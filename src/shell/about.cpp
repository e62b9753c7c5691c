/*
 * Builds the program's modal About dialog and the picture it shows. ProgramPicture paints a car
 * with a leaf behind it on a 64-unit grid, scaled to the requested size and the screen's pixel
 * ratio, so it needs no image file. The constructor creates the widgets and layouts, then calls
 * Form_Load, which fills every text in the current language and fixes the description's width. The
 * System Info button starts the first tool in SysInfoTools that can be found and started, and
 * shows a message when none can. ShowAboutBox builds the dialog on the stack, centres it and runs
 * it until it closes.
 */
#include "about.h"

#include "core_state.h"
#include "error_reporter.h"
#include "program_year.h"
#include "prompts.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Fractional sizes such as 9.75 are kept because the size is set with setPointSizeF, not as a
// whole number of points.
QFont ArialFont(double points, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A stylised maple leaf in a 100 x 100 box, stem at the bottom.
QPainterPath MapleLeaf() {
    // The outline runs clockwise from the tip at (50, 0), down the right side to the stem at y 96,
    // and back up the left. The left side mirrors the right about x = 50, for example (58, 16) and
    // (42, 16). Being static, the array is built only once.
    static const QPointF points[] = {
        {50, 0},  {58, 16}, {66, 12}, {63, 36}, {76, 24}, {80, 32}, {94, 30}, {88, 46}, {96, 50},
        {72, 68}, {76, 76}, {53, 73}, {53, 96}, {47, 96}, {47, 73}, {24, 76}, {28, 68}, {4, 50},
        {12, 46}, {6, 30},  {20, 32}, {24, 24}, {37, 36}, {34, 12}, {42, 16},
    };
    QPainterPath path;
    // closeSubpath joins the last point, (42, 16), back to the tip, so the filled outline has no
    // gap.
    path.addPolygon(QPolygonF(QList<QPointF>(std::begin(points), std::end(points))));
    path.closeSubpath();
    return path;
}

// System information tools, in order of preference; the first that starts is used.
constexpr const char* SysInfoTools[] = {"hardinfo2", "hardinfo", "kinfocenter",
                                        "gnome-system-monitor", "msinfo32"};

} // namespace

QPixmap About::ProgramPicture(int size) {
    // Without a QApplication the ratio falls back to 1.0. The pixmap is allocated in device
    // pixels: size 64 at ratio 2 gives 128 x 128, and setDevicePixelRatio makes it report 64 x 64
    // logical pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent first and only the
    // drawn shapes show.
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every later coordinate is in grid units. For example, size 32 gives a scale of 0.5, so the
    // wheel at x 15.5 lands at 7.75.
    p.scale(size / 64.0, size / 64.0); // drawn on a 64 x 64 grid

    const QColor mapleRed(0xD5, 0x2B, 0x1E);
    const QColor slate(0x2E, 0x44, 0x5E);

    // Leaf behind the car, top right.
    p.save();
    // The 100-unit leaf scaled by 0.25 becomes 25 units, at x 37 to 62 and y 1 to 26. save and
    // restore keep this shift and scale off the car drawn after it.
    p.translate(37, 1);
    p.scale(0.25, 0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(mapleRed);
    p.drawPath(MapleLeaf());
    p.restore();

    // Shadow on the road.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The radius of 29 about x 32 spans x 3 to 61, the same width as the hull.
    p.drawEllipse(QPointF(32, 55), 29, 3.5);

    // Body: a low hull with a cabin on top, facing left.
    QPainterPath hull;
    // The hull covers y 37 to 50. The cabin reaches down to y 38, so the two overlap by one unit
    // and their union has no seam.
    hull.addRoundedRect(QRectF(3, 37, 58, 13), 5, 5);
    QPainterPath cabin;
    cabin.moveTo(14, 38);
    cabin.cubicTo(17, 31, 20, 27, 26, 27);
    cabin.lineTo(42, 27);
    cabin.cubicTo(47, 27, 50, 31, 54, 38);
    cabin.closeSubpath();
    // Because the union is a single outline, the pen draws only the outer border and not the line
    // where the cabin meets the hull.
    const QPainterPath body = hull.united(cabin);
    // The gradient runs vertically from the cabin top (y 27) to the hull bottom (y 50). The top is
    // lighter.
    QLinearGradient shade(0, 27, 0, 50);
    shade.setColorAt(0, slate.lighter(135));
    shade.setColorAt(1, slate);
    p.setBrush(shade);
    // The pen width of 0.8 is in grid units and scales with the picture.
    p.setPen(QPen(slate.darker(140), 0.8));
    p.drawPath(body);

    // Windows, split by the door pillar.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xDD, 0xE8, 0xF2));
    QPainterPath windows;
    // There are two window shapes. The gap between x 32.5 and x 35 lets the body colour show
    // through as the door pillar.
    windows.moveTo(17.5, 37);
    windows.cubicTo(20, 32, 22, 29.5, 26.5, 29.5);
    windows.lineTo(32.5, 29.5);
    windows.lineTo(32.5, 37);
    windows.closeSubpath();
    windows.moveTo(35, 37);
    windows.lineTo(35, 29.5);
    windows.lineTo(41.5, 29.5);
    windows.cubicTo(45, 29.5, 47.5, 32.5, 50.5, 37);
    windows.closeSubpath();
    p.drawPath(windows);

    // The red accent line along the side, and the lights.
    p.setBrush(mapleRed);
    // The stripe starts at x 4 and is 56 wide, so it stays inside the hull's x 3 to 61. The pale
    // light is at the front (left) and the darker red one is at the rear.
    p.drawRect(QRectF(4, 41, 56, 2));
    p.setBrush(QColor(0xFF, 0xE0, 0x8A));
    p.drawRoundedRect(QRectF(3.5, 38.5, 4, 2.5), 1, 1);
    p.setBrush(mapleRed.darker(115));
    p.drawRoundedRect(QRectF(57, 38.5, 3.5, 2.5), 1, 1);

    // Wheels.
    for (const qreal x : {15.5, 48.5}) {
        p.setBrush(QColor(0x22, 0x22, 0x22));
        p.drawEllipse(QPointF(x, 50), 6.5, 6.5);
        p.setBrush(QColor(0xC8, 0xCC, 0xD0));
        p.drawEllipse(QPointF(x, 50), 3, 3);
    }
    // Ending the painter here releases the pixmap before it is returned.
    p.end();
    return pixmap;
}

About::About(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    // CustomizeWindowHint with only the title and close hints leaves no minimise or maximise
    // buttons. The last hint asks Windows for a fixed-size border.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // The Window colour is painted behind the dialog only because autoFillBackground is set as
    // well.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The picture is drawn at 64, matching the label's fixed 64 x 64 size.
    Picture1->setPixmap(ProgramPicture(64));
    Picture1->setFixedSize(64, 64);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(ArialFont(9.75, true));

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setFont(ArialFont(9.75));
    lblDescription->setWordWrap(true);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(ArialFont(8.25));

    lblAppPath = new QLabel(this);
    lblAppPath->setObjectName(QStringLiteral("lblAppPath"));
    lblAppPath->setFont(ArialFont(8.25));
    // The program folder can be selected with the mouse and copied.
    lblAppPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter accepts the dialog. cmdSysInfo turns off autoDefault so
    // that focus on it does not take Enter.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo = new QPushButton(this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    // The lambda ignores the clicked signal's checked flag and calls the private handler.
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(lblTitle);
    text->addWidget(lblDescription);
    text->addSpacing(6);
    text->addWidget(lblVersion);
    text->addWidget(lblAppPath);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(Picture1, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog follow the layout's size hint and stops the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load must run after the widgets above exist: it sets their texts, and its width
    // calculation uses the description label's font.
    Form_Load();
}

void About::Form_Load() {
    try {
        // The language is read once, and every text below follows it.
        const bool french = InFrench();
        const QString year = CurrentYearText();
        setWindowTitle(french ? QStringLiteral("A propos de Korimbo Ruva")
                              : QStringLiteral("About Korimbo Ruva"));
        lblTitle->setText(QStringLiteral("Korimbo Ruva ") + year);
        lblDescription->setText(
            french ? QStringLiteral(
                         "Calculer et rapporter les avantages imposables relatifs aux automobiles "
                         "pour Canada et Québec.")
                   : QStringLiteral(
                         "Calculates and reports automobile taxable benefits for Canadian federal "
                         "and provincial jurisdictions."));
        // The version is AppVersion, four spaces, then the executable's date. Only English puts
        // "Build #: " in front of it.
        const QString version = AppVersion() + QStringLiteral("    ") + AppExeDate();
        lblVersion->setText(french ? version : QStringLiteral("Build #: ") + version);
        const QString folder = QDir::toNativeSeparators(Core().ProgramFolder);
        // The "Program path: " label stays in English in both languages. The tooltip repeats the
        // full folder.
        lblAppPath->setText(QStringLiteral("Program path: ") + folder);
        lblAppPath->setToolTip(folder);
        cmdOK->setText(QStringLiteral("OK"));
        cmdSysInfo->setText(french ? QStringLiteral("&Infos Système...")
                                   : QStringLiteral("&System Info..."));

        // The description wraps within a fixed width; a long program path widens the box instead.
        const int width =
            QFontMetrics(lblDescription->font()).horizontalAdvance(QLatin1Char('x')) * 52;
        lblDescription->setFixedWidth(width);
        lblDescription->setMinimumHeight(lblDescription->heightForWidth(width));
    } catch (const std::exception& e) {
        // On an exception the error is reported under this context name. The dialog still opens
        // with whichever texts were set before the failure.
        HandleError(e, QStringLiteral("About.Form_Load"));
    }
}

void About::cmdSysInfo_Click() {
    try {
        // findExecutable searches the PATH and returns an empty string when the tool is not there.
        // A failed startDetached moves on to the next name, and the first tool that starts ends
        // the click.
        for (const char* tool : SysInfoTools) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            if (!path.isEmpty() && QProcess::startDetached(path, {})) return;
        }
    } catch (const std::exception&) {
        // A tool that cannot be started is unavailable like a missing one.
    }
    // This is reached only when no tool was started.
    MsgBox(QStringLiteral("System Information Is Unavailable At This Time"));
}

void ShowAboutBox(QWidget* parent) {
    About box(parent);
    // adjustSize fixes the final size before it is used for centring.
    box.adjustSize();
    QRect area;
    // With a parent, the box is centred on the parent's top-level window frame. Otherwise it uses
    // the primary screen's available area. With neither, the rectangle stays invalid and the box
    // is not moved.
    if (parent)
        area = parent->window()->frameGeometry();
    else if (QScreen* screen = QApplication::primaryScreen())
        area = screen->availableGeometry();
    // For example, an area centred at (800, 450) and a 400 x 200 box move the box to (600, 350).
    if (area.isValid()) box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
    // exec blocks until the dialog closes. The box is then destroyed when the function returns.
    box.exec();
}
