/*
 * Builds and runs the main window: a coloured strip with toolbar buttons and the current
 * employee's name, a fixed-width left panel, and a multi-document area whose viewport also holds a
 * right panel beneath the child windows. Menus come from a table, and each entry's name keys a
 * command map that setCommand fills and that menu clicks reach through runCommand. The window
 * follows the current-records signals to keep captions, the tree and enabled commands in step, and
 * it fits the active child to the area on resizes. Free functions give the rest of the program the
 * window, twip conversions, editors, save questions, window lookup by name and Enter as Tab.
 */
#include "main_window.h"

#include "about.h"
#include "captions.h"
#include "conversions.h"
#include "core_state.h"
#include "deletion.h"
#include "error_reporter.h"
#include "gui_prompts.h"
#include "icons.h"
#include "km_rates.h"
#include "nav_panel.h"
#include "pickers.h"
#include "program_state.h"
#include "settings_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The constructor sets it and the destructor clears it. As a guarded pointer it also reads null
// once the window is deleted, so MainWindow and TheShell then return null.
QPointer<MainScrn> g_main;

// Falls back to the primary screen for a null widget or for one that is not yet on a screen.
QScreen* screenOf(const QWidget* w) {
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QApplication::primaryScreen();
}

// A twip is 1/1440 inch, so at 96 dpi a pixel is 1440/96 = 15 twips, and at 144 dpi it is 10. A
// missing screen or a non-positive dpi counts as 96, and the result is at least 1, so callers may
// divide by it.
int twipsPerPixel(bool horizontal) {
    QScreen* s = QApplication::primaryScreen();
    const double dpi =
        s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return qMax(1, qRound(1440.0 / (dpi > 0 ? dpi : 96.0)));
}

// The menus and their entries, in order ("-" is a separator).
struct Entry {
    const char* name;
    const char* caption;
};
struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<Entry> entries;
};
// Each name becomes the object name of its menu or action and the key in the commands map, so the
// names given to setCommand must match these exactly.
const MenuDef kMenus[] = {
    {"mnuFile",
     "&File",
     {{"mnuFilePrinterSetup", "&Printer Setup..."},
      {"-", ""},
      {"mnuFileLanguage", "&Français"},
      {"-", ""},
      {"mnuFileRollFwd", "&Bring Forward Previous Year Data"},
      {"mnuFileCurrentToPlanning", "&Copy Current Year Data to Planning Year"},
      {"mnuFileStartYear", "Start the &Next Year..."},
      {"mnuFileOpenYear", "&Open Another Year..."},
      {"mnuFileImport", "&Import Data"},
      {"mnuFileExport", "&Export Data"},
      {"mnuFileDatabaseRepair", "&Database Repair"},
      {"mnuFileServer", "Work from a Ser&ver..."},
      {"-", ""},
      {"mnuFileGetConstants", "&Set per km rates for operating cost benefit"},
      {"mnuFileResetConstants", "&Reset per km rates to default rates"},
      {"-", ""},
      {"mnuFileExit", "E&xit"}}},
    {"mnuCompany",
     "&Company",
     {{"mnuCompanyNew", "&New"},
      {"mnuCompanyEdit", "&Edit"},
      {"mnuCompanySelect", "&Select"},
      {"mnuCompanyDelete", "&Delete"}}},
    {"mnuEmployee",
     "&Employee",
     {{"mnuEmployeeNew", "&New"},
      {"mnuEmployeeEdit", "&Edit"},
      {"mnuEmployeeSelect", "&Select"},
      {"mnuEmployeeDelete", "&Delete"}}},
    {"mnuVehicles",
     "&Vehicles",
     {{"mnuVehiclesNew", "&New"}, {"mnuVehiclesEdit", "&Edit"}, {"mnuVehiclesDelete", "&Delete"}}},
    {"mnuReports",
     "&Reports",
     {{"mnuReportsCompanySummaries", "&Company Summaries"},
      {"mnuReportsEmployeeDetail", "&Employee Detailed Computation"},
      {"mnuReportsDataEntryForm", "&Data Entry Form"},
      {"mnuReportsMileageLog", "&Mileage Log"}}},
    {"mnuHelp",
     "&Help",
     {{"mnuHelpContents", "&Contents"},
      {"mnuHelpSearchForHelpOn", "&Search For Help On..."},
      {"-", ""},
      {"mnuHelpAbout", "&About "}}},
};

// Enter moves to the next field, except on a push button, in the windows that
// asked for it.
class EnterAsTabFilter : public QObject {
public:
    using QObject::QObject;
    // Windows that asked for Enter as Tab. The guarded pointers turn null when a window is
    // deleted, and null entries are skipped.
    QList<QPointer<QWidget>> windows;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        QWidget* focus = QApplication::focusWidget();
        // Only the delivery to the focus widget itself is handled, so the application-wide filter
        // acts once on each press.
        if (!focus || watched != focus) return false;
        bool ours = false;
        for (const QPointer<QWidget>& w : windows)
            if (w && (w == focus || w->isAncestorOf(focus))) ours = true;
        if (!ours) return false;
        // On a push button Enter keeps its meaning: it presses the button.
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            button->click();
            return true;
        }
        // A synthetic Tab sent to the focus widget moves the focus on. Returning true keeps the
        // Enter itself from reaching the field.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
        return true;
    }
};

} // namespace

MainScrn* MainWindow() {
    return g_main;
}

Shell* TheShell() {
    return g_main.data();
}

int TwipsPerPixelX() {
    return twipsPerPixel(true);
}
int TwipsPerPixelY() {
    return twipsPerPixel(false);
}

// Registers itself as the main window first, so code reached from the steps below already finds it
// through MainWindow.
MainScrn::MainScrn(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea) {
    g_main = this;
    setObjectName(QStringLiteral("MainScrn"));
    setWindowTitle(Core().AppTitle);

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("Picture1"));
    BuildStrip(strip);
    column->addWidget(strip);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    left_ = new frmLeftPanel(mdi_);
    // The panel's design width is in twips: a design width of 3000 would give 200 pixels at 15
    // twips per pixel.
    left_->setFixedWidth(frmLeftPanel::DesignWidth / TwipsPerPixelX());
    row->addWidget(left_);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setBackground(Qt::white);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(mdi_, 1);
    column->addLayout(row, 1);
    setCentralWidget(central);

    // The right panel lives in the area's viewport, lowered beneath the child windows.
    // FitActiveChild keeps it covering the whole viewport.
    right_ = new frmRightPanel(mdi_->viewport());
    right_->lower();
    // The viewport's resizes reach eventFilter, which refits the active child.
    mdi_->viewport()->installEventFilter(this);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &MainScrn::ActiveChildChanged);

    // BuildMenus fills actions_ and menus_, which later lookups by name and ShowDatabaseState
    // depend on.
    BuildMenus();
    LoadGeometry();
    FollowCurrentRecords();
}

MainScrn::~MainScrn() {
    if (g_main == this) g_main = nullptr;
    // The child windows go while this window's members still exist.
    // Closed ones too: they may not be deleted yet.
    for (QMdiSubWindow* w : mdi_->findChildren<QMdiSubWindow*>())
        w->disconnect(this);
    // Hiding the area as the base class closes it activates no window of ours any more.
    mdi_->disconnect(this);
}

// A separator entry adds no action. Every other entry becomes an action named after it, and a
// click runs the command of that name, looked up at click time, so setCommand can register or
// replace a handler after the menus exist.
void MainScrn::BuildMenus() {
    for (const MenuDef& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QLatin1String(m.name));
        menus_.insert(QLatin1String(m.name), menu);
        for (const Entry& e : m.entries) {
            if (qstrcmp(e.name, "-") == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(e.caption));
            const QString name = QLatin1String(e.name);
            a->setObjectName(name);
            actions_.insert(name, a);
            connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
    }
    // Entries given no command here, such as the year and import entries, do nothing when clicked
    // until a handler is set for their name.
    setCommand(QStringLiteral("mnuFilePrinterSetup"), [this] { PrinterSetup(); });
    setCommand(QStringLiteral("mnuFileLanguage"), [this] { SwitchLanguage(); });
    setCommand(QStringLiteral("mnuFileGetConstants"), [] { GetConstants(); });
    setCommand(QStringLiteral("mnuFileResetConstants"), [] { ResetConstants(); });
    setCommand(QStringLiteral("mnuFileExit"), [this] { close(); });
    setCommand(QStringLiteral("mnuCompanyNew"), [this] { CompanyNew(); });
    setCommand(QStringLiteral("mnuCompanyEdit"), [this] { CompanyEdit(); });
    setCommand(QStringLiteral("mnuCompanySelect"), [] { SelectCompanyDialog(); });
    setCommand(QStringLiteral("mnuCompanyDelete"), [] { CompanyDelete(); });
    setCommand(QStringLiteral("mnuEmployeeNew"), [this] { EmployeeNew(); });
    setCommand(QStringLiteral("mnuEmployeeEdit"), [this] { EmployeeEdit(); });
    setCommand(QStringLiteral("mnuEmployeeSelect"), [] { SelectEmployeeDialog(); });
    setCommand(QStringLiteral("mnuEmployeeDelete"), [] { EmployeeDelete(); });
    setCommand(QStringLiteral("mnuVehiclesNew"), [this] { VehicleNew(); });
    setCommand(QStringLiteral("mnuVehiclesEdit"), [this] { VehicleEdit(); });
    setCommand(QStringLiteral("mnuVehiclesDelete"), [] { VehiclesDelete(); });
    setCommand(QStringLiteral("mnuHelpContents"), [this] { HelpContents(false); });
    setCommand(QStringLiteral("mnuHelpSearchForHelpOn"), [this] { HelpContents(true); });
    setCommand(QStringLiteral("mnuHelpAbout"), [this] { ShowAboutBox(this); });
}

void MainScrn::BuildStrip(QWidget* strip) {
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xFF));
    strip->setPalette(pal);
    // At 15 twips per pixel, 405 twips is 27 pixels; the strip is never less than 30 pixels high.
    strip->setFixedHeight(qMax(405 / TwipsPerPixelY(), 30));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 1, 8, 1);
    row->setSpacing(8);

    tbMain_ = new QToolBar(strip);
    tbMain_->setObjectName(QStringLiteral("tbMain"));
    tbMain_->setIconSize(QSize(20, 20));
    tbMain_->setStyleSheet(QStringLiteral("QToolBar { border: none; background: transparent; }"));
    // Each button runs the same command as the Edit entry of its menu, taken straight from
    // commands_ rather than through runCommand.
    const struct {
        const char* key;
        const char* command;
    } buttons[] = {{"Companies", "mnuCompanyEdit"},
                   {"Employees", "mnuEmployeeEdit"},
                   {"Vehicles", "mnuVehiclesEdit"}};
    for (const auto& b : buttons) {
        QAction* a = tbMain_->addAction(ToolbarIcon(QLatin1String(b.key)), QString());
        a->setObjectName(QLatin1String(b.key));
        a->setToolTip(QLatin1String(b.key));
        const QString command = QLatin1String(b.command);
        // A failure while handling a button is ignored.
        connect(a, &QAction::triggered, this, [this, command] {
            try {
                if (commands_.contains(command)) commands_[command]();
            } catch (const std::exception&) {
            }
        });
    }
    // The buttons never fold into an overflow menu.
    tbMain_->setMinimumWidth(tbMain_->sizeHint().width());
    row->addWidget(tbMain_);

    tbPreview_ = new QToolBar(strip);
    tbPreview_->setObjectName(QStringLiteral("tbPreview"));
    tbPreview_->setStyleSheet(
        QStringLiteral("QToolBar { border: none; background: transparent; }"));
    // Stays hidden until ShowPreviewButtons moves it beside the employee count and shows it.
    tbPreview_->hide();
    row->addWidget(tbPreview_);

    lblEmployee_ = new QLabel(strip);
    lblEmployee_->setObjectName(QStringLiteral("lblEmployee"));
    lblEmployee_->setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    lblEmployee_->setStyleSheet(QStringLiteral(
        "QLabel { background: white; border: 1px solid #404040; padding: 1px 6px; }"));
    lblEmployee_->setMinimumWidth(220);
    lblEmployee_->setToolTip(QStringLiteral("Click here to select employee"));
    lblEmployee_->setCursor(Qt::PointingHandCursor);
    // A click on the name is caught in eventFilter and opens the employee selection.
    lblEmployee_->installEventFilter(this);
    row->addWidget(lblEmployee_);

    lblNumEmployees_ = new QLabel(strip);
    lblNumEmployees_->setObjectName(QStringLiteral("lblNumEmployees"));
    QFont bold = lblNumEmployees_->font();
    bold.setBold(true);
    lblNumEmployees_->setFont(bold);
    lblNumEmployees_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #000080; padding: 1px 4px; }"));
    row->addWidget(lblNumEmployees_);
    row->addStretch(1);
}

// Both return null for an unknown name.
QAction* MainScrn::action(const QString& name) const {
    return actions_.value(name);
}
QMenu* MainScrn::menu(const QString& name) const {
    return menus_.value(name);
}

void MainScrn::setCommand(const QString& actionName, std::function<void()> handler) {
    commands_.insert(actionName, std::move(handler));
}

// A command that throws a std::exception is reported with a context of the form
// MainScrn.<name>_Click. Other exceptions are not caught here.
void MainScrn::runCommand(const QString& actionName) {
    auto it = commands_.find(actionName);
    if (it == commands_.end()) return; // a command of a later part of the program
    try {
        it.value()();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("MainScrn.") + actionName + QStringLiteral("_Click"));
    }
}

bool MainScrn::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the release, so the label gets no click of its own.
    if (watched == lblEmployee_ && event->type() == QEvent::MouseButtonRelease) {
        runCommand(QStringLiteral("mnuEmployeeSelect"));
        return true;
    }
    if (watched == mdi_->viewport() && event->type() == QEvent::Resize) FitActiveChild();
    return QMainWindow::eventFilter(watched, event);
}

void MainScrn::LoadGeometry() {
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    // Defaults in twips. At 15 twips per pixel they give a 420 by 266 window at 66,66.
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
    // Bounds each stored value to ±10,000,000 before it is turned into an int, so an out-of-range
    // setting cannot overflow it.
    const auto clampTwips = [](long long v) {
        return static_cast<int>(qBound(-10000000LL, v, 10000000LL));
    };
    move(clampTwips(left) / tx, clampTwips(top) / ty);
    resize(qMax(1, clampTwips(width) / tx), qMax(1, clampTwips(height) / ty));
    // The first start opens large enough for a whole record window, centred.
    if (GetSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth")).isEmpty()) {
        const QRect screen = screenOf(this)->availableGeometry();
        const QSize first(qMin(1120, screen.width() * 9 / 10), qMin(800, screen.height() * 9 / 10));
        resize(first);
        move(screen.center() - QPoint(first.width() / 2, first.height() / 2));
    }
    // Last, the window is kept at least 4000 twips high and 6300 twips wide, and it is brought
    // back if it lies off the screen.
    FixPosition(this, 4000, 6300);
}

// Stored in twips, the inverse of LoadGeometry's conversion, so the window keeps the same size in
// twips across dpi changes.
void MainScrn::SaveGeometry() {
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QString::number(x() * tx));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainTop"), QString::number(y() * ty));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth"),
                QString::number(width() * tx));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainHeight"),
                QString::number(height() * ty));
}

// With useName set, the given name is shown as it is. Otherwise the name comes from the current
// company record, and with no company the title is the program's alone.
void MainScrn::ShowCurrentCompanyName(const QString& name, bool useName) {
    ProgramState& s = State();
    QString company = name;
    if (!useName) {
        if (!s.hasCompany()) {
            setWindowTitle(Core().AppTitle);
            return;
        }
        company = CStrX(s.rsCompany->value(QStringLiteral("Name1")));
    }
    setWindowTitle(Core().AppTitle + QStringLiteral(" - ") + company);
}

void MainScrn::ShowCurrentEmployeeName() {
    ProgramState& s = State();
    if (!s.hasEmployee()) {
        lblEmployee_->clear();
        lblNumEmployees_->setText(
            Tr(QStringLiteral(" (No employees) "), QStringLiteral(" (Aucun employés) ")));
    } else {
        lblEmployee_->setText(CStrX(s.rsEmployee->value(QStringLiteral("Name"))));
        // The count is the employee recordset's RecordCount: 3 gives " 3 employees " and 1 gives "
        // 1 employee ", with the same s added in French.
        const int count = s.rsEmployee->RecordCount();
        lblNumEmployees_->setText(QLatin1Char(' ') + QString::number(count) +
                                  Tr(QStringLiteral(" employee"), QStringLiteral(" employé")) +
                                  (count > 1 ? QStringLiteral("s ") : QStringLiteral(" ")));
    }
    // An open vehicle editor's title follows the employee label, so it names the employee whose
    // vehicles it shows.
    if (QMdiSubWindow* w = editors_.value(int(EditorKind::Vehicle)))
        w->setWindowTitle(
            Tr(QStringLiteral("Vehicle Information - "), QStringLiteral("Véhicules - ")) +
            lblEmployee_->text());
}

// An editor object is returned only while its sub window is registered. Both maps lose the kind
// together when that window is destroyed.
RecordEditor* MainScrn::editor(EditorKind kind) const {
    QMdiSubWindow* w = editors_.value(int(kind));
    return w ? editorObjects_.value(int(kind)) : nullptr;
}

// Closing deletes the sub window. Its destruction, and each title change of the widget, refresh
// the left panel's list of open windows.
QMdiSubWindow* MainScrn::addChild(QWidget* widget) {
    QMdiSubWindow* sub = mdi_->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The title bar draws its close box only for a window with a system menu.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowCloseButtonHint);
    sub->setWindowTitle(widget->windowTitle());
    sub->setObjectName(widget->objectName());
    connect(widget, &QWidget::windowTitleChanged, sub, [this, sub](const QString& title) {
        sub->setWindowTitle(title);
        if (left_) left_->LoadOpenWindowsList();
    });
    connect(sub, &QObject::destroyed, this, [this] {
        if (left_) left_->LoadOpenWindowsList();
    });
    return sub;
}

// An open editor, even a hidden or minimized one, is shown, restored, activated and returned as it
// is. Otherwise the factory makes a new one. With no factory or a null result nothing is shown and
// null is returned, which every command below checks.
RecordEditor* MainScrn::showEditor(EditorKind kind) {
    if (QMdiSubWindow* w = editors_.value(int(kind))) {
        w->show();
        if (w->isMinimized()) w->showNormal();
        mdi_->setActiveSubWindow(w);
        w->widget()->setFocus();
        return editorObjects_.value(int(kind));
    }
    if (!factory_) return nullptr;
    RecordEditor* editor = factory_(kind);
    if (!editor) return nullptr;
    QMdiSubWindow* sub = addChild(editor->window());
    // Both maps are filled before the window is shown and activated, so code run by that
    // activation already finds the editor.
    editors_.insert(int(kind), sub);
    editorObjects_.insert(int(kind), editor);
    connect(sub, &QObject::destroyed, this, [this, kind] {
        editors_.remove(int(kind));
        editorObjects_.remove(int(kind));
    });
    sub->show();
    mdi_->setActiveSubWindow(sub);
    FitActiveChild();
    return editor;
}

// The window is hidden, not closed: it stays registered, so editor() still returns it and
// showEditor brings it back with its contents.
void MainScrn::hideEditor(EditorKind kind) {
    QMdiSubWindow* w = editors_.value(int(kind));
    if (!w) return;
    w->hide();
    left_->LoadOpenWindowsList();
}

// Returns true when no such editor is open. Otherwise it returns the result of close, which is
// false when the window refused to close.
bool MainScrn::closeEditor(EditorKind kind) {
    QMdiSubWindow* w = editors_.value(int(kind));
    if (!w) return true;
    return w->close();
}

void MainScrn::ActiveChildChanged(QMdiSubWindow* w) {
    if (!w) return;
    FitActiveChild();
    left_->LoadOpenWindowsList();
}

void MainScrn::ShowEmployeeNameTyped(const QString& name) {
    lblEmployee_->setText(name);
}

void MainScrn::activateChild(QMdiSubWindow* child) {
    mdi_->setActiveSubWindow(child);
}

QSize MainScrn::clientAreaSize() const {
    return mdi_->viewport()->size();
}

// The handler stays connected until the context object is destroyed.
void MainScrn::onChildActivated(QObject* context, std::function<void(QMdiSubWindow*)> handler) {
    connect(mdi_, &QMdiArea::subWindowActivated, context, std::move(handler));
}

namespace {
// Calls a handler when the watched widget is resized, while the filter lives.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};
} // namespace

// The watcher is a child of the context, so it is deleted with it, and the toolkit removes a
// deleted event filter from the viewport.
void MainScrn::onClientAreaResized(QObject* context, std::function<void()> handler) {
    mdi_->viewport()->installEventFilter(new ResizeWatch(context, std::move(handler)));
}

void MainScrn::PopupMenu(const QString& menuName) {
    if (QMenu* m = menu(menuName)) m->popup(QCursor::pos());
}

void MainScrn::AlignTree() {
    left_->AlignTreeView();
}

void MainScrn::RefreshOpenWindowsList() {
    left_->LoadOpenWindowsList();
}

void MainScrn::RemoveFromOpenWindowsList(const QString& caption) {
    left_->RemoveWindowFromList(caption);
}

void MainScrn::ShowPreviewButtons(const QList<QAction*>& buttons) {
    tbPreview_->addActions(buttons);
    FixLanguageToolBar(tbPreview_);
    // The buttons take the employee count's place in the strip.
    if (auto* row = qobject_cast<QBoxLayout*>(lblNumEmployees_->parentWidget()->layout())) {
        row->removeWidget(tbPreview_);
        row->insertWidget(row->indexOf(lblNumEmployees_), tbPreview_);
    }
    lblNumEmployees_->hide();
    tbPreview_->show();
}

void MainScrn::HidePreviewButtons(const QList<QAction*>& buttons) {
    // Null entries are skipped. The toolbar is hidden and the count shown again whatever actions
    // remain on it.
    for (QAction* a : buttons)
        if (a) tbPreview_->removeAction(a);
    tbPreview_->hide();
    lblNumEmployees_->show();
}

void MainScrn::setBusy(bool busy) {
    // Disabling the main window disables every widget inside it, child windows included.
    setEnabled(!busy);
}

void MainScrn::FollowCurrentRecords() {
    // Connects only once, however often it is called, so no handler runs twice for one signal.
    if (following_) return;
    following_ = true;
    CurrentRecords& current = State();
    connect(&current, &CurrentRecords::companyChanged, this, [this] { ShowCurrentCompanyName(); });
    connect(&current, &CurrentRecords::employeeChanged, this,
            [this] { ShowCurrentEmployeeName(); });
    // After the employees are reopened, the employee editor reloads its record, or is hidden when
    // no employee is left. The name label is updated either way.
    connect(&current, &CurrentRecords::employeesReopened, this, [this] {
        if (RecordEditor* e = editor(EditorKind::Employee)) {
            if (State().hasEmployee())
                e->LoadFields();
            else
                hideEditor(EditorKind::Employee);
        }
        ShowCurrentEmployeeName();
    });
    // If the employee editor is open, it is told that the vehicle list changed. Otherwise only the
    // vehicle editor is refreshed.
    connect(&current, &CurrentRecords::vehiclesReopened, this, [this] {
        if (RecordEditor* e = editor(EditorKind::Employee))
            e->VehicleListChanged();
        else
            RefreshVehicleForm();
    });
    connect(&current, &CurrentRecords::recordsChanged, this, [this] {
        left_->LoadTreeView();
        left_->AlignTreeView();
        ShowDatabaseState();
    });
    connect(&current, &CurrentRecords::currentMoved, this, [this] { left_->AlignTreeView(); });
}

void MainScrn::ShowDatabaseState() {
    // Everything outside kAlways follows whether the database is open. With no database, only
    // printer setup, language, repair, the rate settings, exit and help stay usable.
    const bool usable = State().Db.isOpen();
    static const QStringList kAlways = {
        QStringLiteral("mnuFilePrinterSetup"),   QStringLiteral("mnuFileLanguage"),
        QStringLiteral("mnuFileDatabaseRepair"), QStringLiteral("mnuFileGetConstants"),
        QStringLiteral("mnuFileResetConstants"), QStringLiteral("mnuFileExit"),
        QStringLiteral("mnuHelpContents"),       QStringLiteral("mnuHelpSearchForHelpOn"),
        QStringLiteral("mnuHelpAbout")};
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        if (!kAlways.contains(it.key())) it.value()->setEnabled(usable);
    for (const QString& m : {QStringLiteral("mnuCompany"), QStringLiteral("mnuEmployee"),
                             QStringLiteral("mnuVehicles"), QStringLiteral("mnuReports")})
        if (QMenu* menu = menus_.value(m)) menu->menuAction()->setEnabled(usable);
    tbMain_->setEnabled(usable);
    lblEmployee_->setEnabled(usable);
    left_->setEnabled(usable);
    if (usable) {
        if (noDatabase_) noDatabase_->hide();
        return;
    }
    // The notice is created once, in the viewport, and afterwards it is only hidden and shown
    // again.
    if (!noDatabase_) {
        noDatabase_ = new QLabel(mdi_->viewport());
        noDatabase_->setObjectName(QStringLiteral("lblNoDatabase"));
        noDatabase_->setWordWrap(true);
        noDatabase_->setAlignment(Qt::AlignCenter);
        noDatabase_->setMargin(16);
        noDatabase_->setStyleSheet(
            QStringLiteral("QLabel { background: #fff8dc; border: 1px solid #b0a070; }"));
    }
    noDatabase_->setText(
        Tr(QStringLiteral("No database is open: the database file could not be opened.\n\n"
                          "If the file is damaged, File > Database Repair rebuilds it from every "
                          "record that can still be read. Otherwise correct what the message "
                          "said (a read-only folder or file, a file in use) and start the "
                          "program again, or choose File > Exit."),
           QStringLiteral("Aucune base de données n'est ouverte : le fichier de la base de "
                          "données n'a pas pu être ouvert.\n\nSi le fichier est endommagé, "
                          "Fichier > Réparer la base de données le reconstruit à partir de "
                          "chaque enregistrement encore lisible. Sinon, corrigez ce que le "
                          "message indiquait (un dossier ou un fichier en lecture seule, un "
                          "fichier utilisé) et redémarrez le programme, ou choisissez "
                          "Fichier > Quitter.")));
    noDatabase_->show();
    // Raised above any child windows, then placed by FitActiveChild.
    noDatabase_->raise();
    FitActiveChild();
}

void MainScrn::FitActiveChild() {
    QRect inner = mdi_->viewport()->rect();
    try {
        QMdiSubWindow* w = mdi_->activeSubWindow();
        // Nothing is fitted while the main window or the active child is minimized, or for the
        // window named Preview.
        if (w && !isMinimized() && w->objectName() != QLatin1String("Preview") &&
            !w->isMinimized()) {
            // A window is never laid out below its minimum: the main window
            // grows to fit it within the screen, else the area scrolls.
            const QSize need = w->minimumSizeHint();
            // How far the viewport falls short. A 600 by 400 viewport and a child that needs 700
            // by 380 give 100 by 0.
            const QSize missing(qMax(0, need.width() - inner.width()),
                                qMax(0, need.height() - inner.height()));
            if (missing.width() > 0 || missing.height() > 0) {
                // Only a normal, visible main window grows. A maximized or full-screen one leaves
                // the child larger than the viewport, and the area scrolls.
                if (!isMaximized() && !isFullScreen() && isVisible()) {
                    const QRect screen = screenOf(this)->availableGeometry();
                    const QSize frame = frameGeometry().size() - size();
                    // Grows by the shortfall, but never past the screen's available area less the
                    // frame; in the example the window gains 100 pixels of width.
                    const QSize wanted(
                        qMin(width() + missing.width(), screen.width() - frame.width()),
                        qMin(height() + missing.height(), screen.height() - frame.height()));
                    if (wanted.width() > width() || wanted.height() > height()) {
                        resize(wanted);
                        // Kept on the screen as it grows.
                        const QRect f = frameGeometry();
                        move(qBound(screen.left(), f.left(), screen.right() - f.width() + 1),
                             qBound(screen.top(), f.top(), screen.bottom() - f.height() + 1));
                    }
                }
            }
            // The child fills the viewport from its top-left corner and is never smaller than its
            // minimum size hint.
            w->setGeometry(QRect(inner.topLeft(), inner.size().expandedTo(need)));
        }
    } catch (...) {
    }
    // The right panel always covers the whole viewport, beneath the child windows.
    if (right_) right_->setGeometry(inner);
    if (noDatabase_ && noDatabase_->isVisible()) {
        // The notice is at most 460 pixels wide, 20 pixels below the top and centred, with its
        // height taken from its wrapped text. In an 800-wide viewport it leaves about 170 pixels
        // on each side.
        const int w = qMin(inner.width() - 20, 460);
        const int h = noDatabase_->heightForWidth(w);
        noDatabase_->setGeometry(inner.center().x() - w / 2, inner.top() + 20, w, h);
    }
}

void MainScrn::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FitActiveChild();
}

void MainScrn::closeEvent(QCloseEvent* e) {
    // Every child closes first; one that refuses (unsaved changes, Cancel) keeps
    // the program running.
    mdi_->closeAllSubWindows();
    // closeAllSubWindows leaves open each child whose close was refused. One that is still visible
    // cancels the exit, and then nothing is saved.
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->isVisible()) {
            e->ignore();
            return;
        }
    try {
        // A minimized window's geometry is not saved, so the last saved normal geometry stays.
        if (!isMinimized()) SaveGeometry();
    } catch (const std::exception& ex) {
        HandleError(ex, QStringLiteral("MainScrn.MDIForm_Unload"));
    }
    // The company is saved even when saving the geometry failed.
    SaveCurrentCompany();
    e->accept();
}

// --- Commands ---------------------------------------------------------------

namespace {
bool Cancelled(int answer) {
    return answer == Answer::Cancel;
}

// Load, configure and format an editor for its current record.
void Reload(RecordEditor* e) {
    // A failed load leaves the form as it was, without configuring or formatting it.
    if (!e->LoadFields()) return;
    e->ConfigureForm();
    e->FormatData();
}

void NoCompanyMessage() {
    MsgBox(Tr(QStringLiteral("You must create a company before you can work with employees."),
              QStringLiteral("Vous devez créer une compagnie avant que accéder des employés.")));
}
void NoEmployeeMessage() {
    MsgBox(Tr(QStringLiteral("You must create an employee before you can work with vehicles."),
              QStringLiteral("Vous devez créer un employé avant que accéder des véhicules.")));
}
} // namespace

void MainScrn::CompanyNew() {
    if (RecordEditor* e = showEditor(EditorKind::Company)) e->NewRecord();
}

void MainScrn::CompanyEdit() {
    // Open vehicle and employee editors, in that order, may ask to save first. Cancel on either
    // stops the command before the company editor is shown.
    if (Cancelled(AskSaveVehicle()) || Cancelled(AskSaveEmployee())) return;
    RecordEditor* e = showEditor(EditorKind::Company);
    if (!e) return;
    if (State().hasCompany()) {
        // An editor with unsaved changes is shown as it is and not reloaded over them. With no
        // company at all, the editor starts a new record.
        if (!e->Dirty()) Reload(e);
    } else {
        e->NewRecord();
    }
}

void MainScrn::EmployeeNew() {
    if (!State().hasCompany()) return NoCompanyMessage();
    if (RecordEditor* e = showEditor(EditorKind::Employee)) e->NewRecord();
}

void MainScrn::EmployeeEdit() {
    if (!State().hasCompany()) return NoCompanyMessage();
    if (Cancelled(AskSaveVehicle())) return;
    RecordEditor* e = showEditor(EditorKind::Employee);
    if (!e) return;
    if (State().hasEmployee()) {
        if (!e->Dirty()) Reload(e);
    } else {
        e->NewRecord();
    }
}

void MainScrn::VehicleNew() {
    if (!State().hasCompany() || !State().hasEmployee()) return NoEmployeeMessage();
    if (RecordEditor* e = showEditor(EditorKind::Vehicle)) e->NewRecord();
}

void MainScrn::VehicleEdit() {
    ProgramState& s = State();
    if (!s.hasCompany() || !s.hasEmployee()) return NoEmployeeMessage();
    RecordEditor* e = showEditor(EditorKind::Vehicle);
    if (!e) return;
    // No save question is asked here. A missing or empty vehicle recordset starts a new record.
    if (s.rsVehicle && !s.rsVehicle->isEmpty()) {
        if (!e->Dirty()) Reload(e);
    } else {
        e->NewRecord();
    }
}

void MainScrn::SwitchLanguage() {
    // The new language is saved first. French applies at once to the toolkit and to this window.
    // English is not applied in place: the program closes after a message.
    Core().French = !Core().French;
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("Language"),
                Core().French ? QStringLiteral("F") : QStringLiteral("E"));
    if (Core().French) {
        UseToolkitLanguage(true);
        FixLanguageMain(this);
        return;
    }
    MsgBox(QStringLiteral("Korimbo Ruva will now exit to switch the language to English."));
    close();
}

void MainScrn::PrinterSetup() {
    try {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Print"));
        // Choosing a printer and saving its name is the only lasting effect. The page range,
        // selection and current-page options are hidden.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (dialog.exec() == QDialog::Accepted)
            SaveSetting(QStringLiteral("Settings"), QStringLiteral("Printer"),
                        printer.printerName());
        QApplication::processEvents();
    } catch (...) {
        // Printer setup ignores its failures.
    }
}

void MainScrn::HelpContents(bool search) {
    // search has no effect: both help entries open the same file.
    Q_UNUSED(search);
    // In French, a notice that help is in English only comes first, and then the same file opens.
    if (Core().French) MsgBox(QStringLiteral("L'aide est disponible en anglais seulement."));
    if (Core().HelpFile.isEmpty() || !QFileInfo::exists(Core().HelpFile)) {
        MsgBox(
            QStringLiteral(
                "Unable to display Help Contents. There is no Help associated with this project."),
            Buttons::Ok, Icon::Information, windowTitle());
        return;
    }
    // The file goes to the desktop's default handler for its type, and a failure is reported with
    // its path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Core().HelpFile)))
        MsgBox(QStringLiteral("The help file %1 cannot be opened.").arg(Core().HelpFile));
}

// --- Shared window operations -----------------------------------------------

void RefreshVehicleForm() {
    // Does nothing when no vehicle editor is open. With a current vehicle row the editor loads,
    // configures and formats it and the open-windows list is refreshed; with none the editor is
    // hidden.
    MainScrn* main = MainWindow();
    RecordEditor* e = main ? main->editor(EditorKind::Vehicle) : nullptr;
    if (!e) return;
    ProgramState& s = State();
    if (s.rsVehicle && !s.rsVehicle->isEmpty() && !s.rsVehicle->isBOF() && !s.rsVehicle->isEOF()) {
        e->LoadFields();
        e->ConfigureForm();
        e->FormatData();
        main->RefreshOpenWindowsList();
    } else {
        main->hideEditor(EditorKind::Vehicle);
    }
}

// Works in twips. It first raises the height and width to the minimums, then moves the left or top
// edge to 0 when the window's far edge is under 100 twips or its near edge is within 100 twips of
// the screen's other side. At 15 twips per pixel on a 1920-pixel screen (28800 twips), a left edge
// at pixel 1915 (28725) goes to 0.
void FixPosition(QWidget* w, int minHeight, int minWidth) {
    try {
        const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        if (minHeight > 0 && w->height() * ty < minHeight) w->resize(w->width(), minHeight / ty);
        if (minWidth > 0 && w->width() * tx < minWidth) w->resize(minWidth / tx, w->height());
        QScreen* screen = screenOf(w);
        // The full screen geometry is used here, not the available area, with 1024 by 768 when
        // there is no screen.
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

// Stores the current company's number, or 0 with no company, under CurrentCompany. A
// std::exception is reported, not passed on.
void SaveCurrentCompany() {
    try {
        ProgramState& s = State();
        const int number =
            s.hasCompany() ? CLngX(s.rsCompany->value(QStringLiteral("CompanyNumber"))) : 0;
        SaveSetting(QStringLiteral("CurrentCompany"), QStringLiteral("Number"),
                    QString::number(number));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Company.SaveCurrentCompany"));
    }
}

// Tries all three editors, vehicle, employee and company in that order, even after one refuses.
// Only if at least one stays open is the refusal shown and false returned. With no main window the
// answer is true.
bool CloseRecordWindows(const QString& refusal) {
    MainScrn* m = MainWindow();
    if (!m) return true;
    const bool vehicle = m->closeEditor(EditorKind::Vehicle);
    const bool employee = m->closeEditor(EditorKind::Employee);
    const bool company = m->closeEditor(EditorKind::Company);
    if (vehicle && employee && company) return true;
    MsgBox(refusal, Buttons::Ok);
    return false;
}

// NothingToSave when the editor is not open; otherwise whatever the editor's own AskSave answers.
static int AskSave(EditorKind kind) {
    MainScrn* m = MainWindow();
    RecordEditor* e = m ? m->editor(kind) : nullptr;
    return e ? e->AskSave() : NothingToSave;
}
int AskSaveCompany() {
    return AskSave(EditorKind::Company);
}
int AskSaveEmployee() {
    return AskSave(EditorKind::Employee);
}
int AskSaveVehicle() {
    return AskSave(EditorKind::Vehicle);
}

// Names are compared ignoring case. The main window comes first, then each sub window by its own
// name or its inner widget's name (the sub window is what is returned), then every top-level
// window.
static QWidget* FindWindow(const QString& name) {
    if (MainScrn* m = MainWindow()) {
        if (m->objectName().compare(name, Qt::CaseInsensitive) == 0) return m;
        for (QMdiSubWindow* w : m->mdiArea()->subWindowList())
            if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 ||
                (w->widget() && w->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0))
                return w;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

bool IsLoaded(const QString& windowName) {
    return FindWindow(windowName) != nullptr;
}

// Returns false when no window has the name. A sub window is activated inside the area; any other
// window is activated as a top-level window.
bool SetFocusTo(const QString& windowName) {
    QWidget* w = FindWindow(windowName);
    if (!w) return false;
    w->show();
    if (w->isMinimized()) w->showNormal();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
        if (MainScrn* m = MainWindow()) m->mdiArea()->setActiveSubWindow(sub);
    } else {
        w->activateWindow();
    }
    w->setFocus();
    return true;
}

void EnterAsTab(QWidget* window) {
    // One filter, owned by the application, serves every window that calls this. Each call only
    // adds its window to the filter's list.
    static EnterAsTabFilter* filter = nullptr;
    if (!filter) {
        filter = new EnterAsTabFilter(qApp);
        qApp->installEventFilter(filter);
    }
    filter->windows.append(window);
}
