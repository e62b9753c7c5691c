/*
 * Drives the navigation panel at the left: a tree of companies and their employees above a list of
 * the open child windows, plus the painted right-hand panel. Mouse and keyboard input on the tree
 * first moves the program's current company and employee to the chosen node, after the open
 * editors have been asked to save, then runs the matching edit or popup command through the shell.
 * The open-windows list is rebuilt from the MDI area, and each entry keeps its subwindow's address
 * so a click can bring that window forward later. Sizes are given in twips and turned into pixels
 * by px, and PlaceList lays out the tree, label and list from listHeight_, which
 * LoadOpenWindowsList can raise.
 */
#include "nav_panel.h"

#include "conversions.h"
#include "error_reporter.h"
#include "open_database.h"
#include "program_state.h"
#include "record_lookup.h"
#include "record_models.h"
#include "shell.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace {
// Integer division by the vertical factor, so at 15 twips per pixel 150 twips gives 10 px and 200
// gives 13.
int px(int twips) {
    return twips / TwipsPerPixelY();
}
// Key of the tree's root node; MoveToSelectedItem and Clicked compare node keys with it so that
// the root is never acted on.
const QString kRoot = QStringLiteral("Companies");
} // namespace

// The company number is stored as text under UserRole + 1; a value that is not a number gives 0.
int NodeCompany(const QModelIndex& node) {
    return node.data(Qt::UserRole + 1).toString().toInt();
}

// Employee nodes have keys of "E" and the number, so "E42" gives 42; company and root keys give
// -1, which callers use to tell the node kinds apart.
int NodeEmployee(const QModelIndex& node) {
    const QString key = node.data(Qt::UserRole).toString();
    return key.startsWith(QLatin1Char('E')) ? key.mid(1).toInt() : -1;
}

static QString NodeKey(const QModelIndex& node) {
    return node.data(Qt::UserRole).toString();
}

// --- The tree ---------------------------------------------------------------

void NavTree::mouseReleaseEvent(QMouseEvent* e) {
    // The base handler runs first so the current index already follows the click when Released
    // reads it.
    QTreeView::mouseReleaseEvent(e);
    emit released(e->button());
}

void NavTree::mouseDoubleClickEvent(QMouseEvent* e) {
    // Double clicks open the record through frmLeftPanel::Clicked, since the tree does not expand
    // on double click.
    QTreeView::mouseDoubleClickEvent(e);
    emit activatedByMouse();
}

// No keyboard navigation inside the tree; Enter still reaches the panel.
void NavTree::keyPressEvent(QKeyEvent* e) {
    // Ignoring Enter lets it propagate to frmLeftPanel::keyPressEvent; every other key is accepted
    // without the base handler, so arrows never move the selection.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        e->ignore();
    else
        e->accept();
}

// --- The panel --------------------------------------------------------------

frmLeftPanel::frmLeftPanel(QMdiArea* area, QWidget* parent) : QWidget(parent), area_(area) {
    setObjectName(QStringLiteral("frmLeftPanel"));
    // Auto-fill is needed for the Window colour set below to be painted behind the children.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xFF));
    setPalette(pal);

    model_ = new RecordTreeModel(this);
    tvwMain = new NavTree(this);
    tvwMain->setObjectName(QStringLiteral("tvwMain"));
    // A company's employees are read as they are shown; every row is one line high.
    tvwMain->setUniformRowHeights(true);
    tvwMain->setModel(model_);
    tvwMain->setHeaderHidden(true);
    // At least 12 px: 100 twips at 15 twips per pixel is 6 px, doubled to 12.
    tvwMain->setIndentation(qMax(12, px(100) * 2));
    tvwMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwMain->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwMain->setExpandsOnDoubleClick(false);
    connect(tvwMain, &NavTree::released, this, &frmLeftPanel::Released);
    connect(tvwMain, &NavTree::activatedByMouse, this, &frmLeftPanel::Clicked);

    lblOpenWindows = new QLabel(QStringLiteral("Open Windows"), this);
    lblOpenWindows->setObjectName(QStringLiteral("lblOpenWindows"));
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setBold(true);
    lblOpenWindows->setFont(f);

    lstOpenWindows = new QListWidget(this);
    lstOpenWindows->setObjectName(QStringLiteral("lstOpenWindows"));
    // Long titles are cut at the right instead of scrolling; LoadOpenWindowsList puts the full
    // title in each tooltip.
    lstOpenWindows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstOpenWindows->setTextElideMode(Qt::ElideRight);
    connect(lstOpenWindows, &QListWidget::itemClicked, this, &frmLeftPanel::OpenWindowClicked);
    // The keyboard opens an entry too.
    connect(lstOpenWindows, &QListWidget::itemActivated, this, &frmLeftPanel::OpenWindowClicked);
    // Starting height of 840 twips (56 px at 15 twips per pixel); LoadOpenWindowsList may raise
    // it.
    listHeight_ = px(840);
    PlaceList();
}

void frmLeftPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlaceList();
}

// The tree at the top; the label and the list of open windows below it.
void frmLeftPanel::PlaceList() {
    const int margin = px(150);
    const int width = qMax(40, this->width() - 2 * margin);
    const int listHeight = listHeight_;
    // The tree takes what is left after the top margin, a 200-twip gap, the 20 px label band, a
    // 100-twip gap, the list and the bottom margin, but at least 60 px; at 600 px high and 15
    // twips per pixel that is 600-10-13-20-6-56-10 = 485.
    const int treeHeight =
        qMax(60, height() - margin - px(200) - 20 - px(100) - listHeight - margin);
    tvwMain->setGeometry(margin, margin, width, treeHeight);
    lblOpenWindows->setGeometry(margin, tvwMain->geometry().bottom() + px(200), width, 18);
    lstOpenWindows->setGeometry(margin, lblOpenWindows->geometry().bottom() + px(100), width,
                                listHeight);
}

void frmLeftPanel::LoadTreeView() {
    try {
        tvwMain->setVisible(true);
        // The companies now; each company's employees as it is opened.
        model_->Load(Tr(kRoot, QStringLiteral("Compagnies")));
        // The root is expanded so the companies show at once.
        tvwMain->expand(model_->rootIndex());
        show();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.LoadTreeView"));
    }
}

// Selects the node of the current records: the company node when the company editor is the active
// child or the company has no employees, otherwise the employee node; without a current company or
// a matching node nothing changes.
void frmLeftPanel::AlignTreeView() {
    try {
        ProgramState& s = State();
        if (!s.hasCompany()) return;
        const int company = s.currentCompanyNumber();
        const int employee = s.currentEmployeeNumber();
        Shell* shell = TheShell();
        QMdiSubWindow* active = area_ ? area_->activeSubWindow() : nullptr;
        RecordEditor* companyEditor = shell ? shell->editor(EditorKind::Company) : nullptr;
        // The editor counts as active only when the active subwindow holds that editor's window.
        const bool companyEditorActive =
            active && companyEditor && active->widget() == companyEditor->window();
        const bool noEmployees = !s.rsEmployee || s.rsEmployee->isEmpty();
        const QModelIndex node = companyEditorActive || noEmployees
                                     ? model_->companyIndex(company)
                                     : model_->employeeIndex(company, employee);
        if (!node.isValid()) return;
        tvwMain->setCurrentIndex(node);
        // Opens the company when it is closed.
        tvwMain->scrollTo(node);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("frmLeftPanel.AlignTreeView"));
    }
}

namespace {
void CannotLocateCompany() {
    MsgBox(Tr(QStringLiteral("Cannot locate selected company. Exit Korimbo Ruva and try again."),
              QStringLiteral("Incapable d'accéder à la compagnie choisie. Sortez Korimbo Ruva et "
                             "essayez encore.")),
           Buttons::Ok, Icon::None, Tr(QStringLiteral("Error"), QStringLiteral("Erreur")));
}
void CannotLocateEmployee() {
    MsgBox(Tr(QStringLiteral("Cannot locate selected employee. Exit Korimbo Ruva and try again."),
              QStringLiteral(
                  "Ne peut pas trouver l'employé choisi. Sortez Korimbo Ruva et essayez encore.")),
           Buttons::Ok, Icon::None, Tr(QStringLiteral("Error"), QStringLiteral("Erreur")));
}

// Reloads an open editor after its record moved; closes it when that fails.
void ReloadEditor(EditorKind kind) {
    Shell* shell = TheShell();
    if (!shell) return;
    if (RecordEditor* e = shell->editor(kind))
        if (!e->LoadFields()) shell->closeEditor(kind);
}
} // namespace

// Asks vehicle, then employee, then company editors to save, stopping at the first Cancel, which
// puts the selection back on the current records and returns false. The company is moved before
// the employee because the employee recordset is reopened for the new company before FindEmployee
// searches it. Returns true when the current records end up matching the node, including when they
// already did.
bool frmLeftPanel::MoveToSelectedItem() {
    try {
        if (AskSaveVehicle() == Answer::Cancel || AskSaveEmployee() == Answer::Cancel ||
            AskSaveCompany() == Answer::Cancel) {
            AlignTreeView();
            return false;
        }
        const QModelIndex node = tvwMain->currentIndex();
        // No selection or the root gives false without moving anything.
        if (!node.isValid() || NodeKey(node) == kRoot) return false;
        ProgramState& s = State();
        const int company = NodeCompany(node);
        if (company != s.currentCompanyNumber()) {
            if (!s.rsCompany || !FindCompany(*s.rsCompany, company)) {
                CannotLocateCompany();
                return false;
            }
            emit s.companyChanged();
            OpenEmployeeRecordset();
            ReloadEditor(EditorKind::Company);
        }
        const int employee = NodeEmployee(node);
        // Company nodes give -1 here, so choosing a company leaves the employee search out.
        if (employee >= 0 && employee != s.currentEmployeeNumber()) {
            if (!s.rsEmployee || !FindEmployee(*s.rsEmployee, employee)) {
                CannotLocateEmployee();
                return false;
            }
            emit s.employeeChanged();
            OpenVehicleRecordset();
            ReloadEditor(EditorKind::Employee);
        }
        return true;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("frmLeftPanel.MoveToSelectedItem"));
        return false;
    }
}

// The move comes first so the popup menu or edit command works on the chosen record. rightButton_
// is kept so a right double click reaching Clicked runs no edit command.
void frmLeftPanel::Released(Qt::MouseButton button) {
    MoveToSelectedItem();
    if (button == Qt::RightButton) {
        rightButton_ = true;
        if (Shell* shell = TheShell()) {
            const bool employeeNode = NodeEmployee(tvwMain->currentIndex()) >= 0;
            shell->PopupMenu(employeeNode ? QStringLiteral("mnuEmployee")
                                          : QStringLiteral("mnuCompany"));
        }
        return;
    }
    rightButton_ = false;
    Clicked();
}

// Root and empty selections do nothing; other nodes run the employee or company edit command
// through the shell's command table.
void frmLeftPanel::Clicked() {
    if (rightButton_) return;
    Shell* shell = TheShell();
    const QModelIndex node = tvwMain->currentIndex();
    if (!shell || !node.isValid() || NodeKey(node) == kRoot) return;
    shell->runCommand(NodeEmployee(node) >= 0 ? QStringLiteral("mnuEmployeeEdit")
                                              : QStringLiteral("mnuCompanyEdit"));
}

void frmLeftPanel::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter always runs the employee edit command, whatever kind of node is selected.
        if (Shell* shell = TheShell()) shell->runCommand(QStringLiteral("mnuEmployeeEdit"));
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmLeftPanel::LoadOpenWindowsList() {
    try {
        lstOpenWindows->clear();
        if (area_) {
            const QList<QMdiSubWindow*> windows = area_->subWindowList(QMdiArea::CreationOrder);
            // Reverse creation order puts the newest window first; hidden or untitled windows are
            // left out.
            for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
                if (!(*it)->isVisible() || (*it)->windowTitle().isEmpty()) continue;
                auto* item = new QListWidgetItem((*it)->windowTitle(), lstOpenWindows);
                item->setToolTip((*it)->windowTitle());
                // The entry knows its window, whatever the window is called later.
                item->setData(Qt::UserRole, QVariant::fromValue(quintptr(*it)));
            }
        }
        // Every entry shows without scrolling (four lines at least), never past
        // the bottom of the panel.
        const int row =
            qMax(lstOpenWindows->sizeHintForRow(0), lstOpenWindows->fontMetrics().height());
        const int rows = qMax(4, int(lstOpenWindows->count()));
        // For example 6 windows at 16 px rows with a 1 px frame give 6*16+2+4 = 102 px, above the
        // 56 px minimum.
        listHeight_ = qMax(px(840), rows * row + 2 * lstOpenWindows->frameWidth() + 4);
        PlaceList();
        const int room = height() - lstOpenWindows->y() - px(100);
        // After the tree shrinks, a list still reaching past 100 twips above the panel's bottom is
        // cut to the room that is left, unless no room is left at all.
        if (room > 0 && room < listHeight_) lstOpenWindows->resize(lstOpenWindows->width(), room);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("frmLeftPanel.LoadOpenWindowsList"));
    }
}

// Searches from the end, ignoring case, and removes only the last matching entry; no match leaves
// the list as it is. takeItem hands the item over, so it is deleted here.
void frmLeftPanel::RemoveWindowFromList(const QString& caption) {
    for (int i = lstOpenWindows->count() - 1; i >= 0; --i)
        if (lstOpenWindows->item(i)->text().compare(caption, Qt::CaseInsensitive) == 0) {
            delete lstOpenWindows->takeItem(i);
            return;
        }
}

void frmLeftPanel::OpenWindowClicked(QListWidgetItem* item) {
    if (!item || !area_) return;
    // The address is only compared with the area's live subwindows, so an entry whose window has
    // closed matches nothing.
    const quintptr wanted = item->data(Qt::UserRole).value<quintptr>();
    // Bringing the window forward rebuilds this list, so it happens once the
    // list has finished with the click.
    QTimer::singleShot(0, area_, [area = area_, wanted] {
        for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
            if (quintptr(w) != wanted) continue;
            // A minimized window is restored before it is raised and activated.
            if (w->isMinimized()) w->showNormal();
            w->show();
            w->raise();
            area->setActiveSubWindow(w);
            if (w->widget()) w->widget()->setFocus();
            return;
        }
    });
}

// --- The right-hand panel ---------------------------------------------------

frmRightPanel::frmRightPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRightPanel"));
    // Disabled and transparent to the mouse, so the panel only paints and clicks pass to what lies
    // beneath it.
    setEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A quiet picture at the right: a road running to the horizon under a car.
void frmRightPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The picture is at most 3315 twips wide (221 px at 15 twips per pixel) and sits against the
    // right edge.
    const int w = qMin(width(), 3315 / TwipsPerPixelX());
    const QRect area(width() - w, 0, w, height());
    // Below 120 px of height only the white fill is drawn.
    if (area.height() < 120) return;
    p.setRenderHint(QPainter::Antialiasing);
    // The horizon lies two fifths of the way down; the sky fades from pale blue to white above it.
    const int horizon = area.top() + area.height() * 2 / 5;
    QLinearGradient sky(area.topLeft(), QPoint(area.left(), horizon));
    sky.setColorAt(0, QColor(0xd8, 0xe4, 0xf4));
    sky.setColorAt(1, Qt::white);
    p.fillRect(QRect(area.left(), area.top(), area.width(), horizon - area.top()), sky);
    const int cx = area.center().x();
    // The road is 12 px wide at the horizon and widens to 10 px inside each edge at the bottom.
    QPolygonF road({QPointF(cx - 6, horizon), QPointF(cx + 6, horizon),
                    QPointF(area.right() - 10, area.bottom()),
                    QPointF(area.left() + 10, area.bottom())});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xbf, 0xca));
    p.drawPolygon(road);
    p.setPen(QPen(Qt::white, 3, Qt::DashLine));
    p.drawLine(QPointF(cx, horizon + 4), QPointF(cx, area.bottom()));
    // A maple-red car on the road.
    const double s = area.width() / 220.0;
    const QPointF base(cx - 60 * s, area.bottom() - 70 * s);
    p.setPen(QPen(QColor(0x40, 0x10, 0x10), 1.5));
    p.setBrush(QColor(0xc8, 0x2a, 0x2a));
    p.drawRoundedRect(QRectF(base.x(), base.y() + 18 * s, 120 * s, 26 * s), 8 * s, 8 * s);
    p.drawPolygon(QPolygonF(
        {QPointF(base.x() + 22 * s, base.y() + 18 * s), QPointF(base.x() + 38 * s, base.y()),
         QPointF(base.x() + 82 * s, base.y()), QPointF(base.x() + 98 * s, base.y() + 18 * s)}));
    p.setBrush(QColor(0xe8, 0xf0, 0xfa));
    p.drawRect(QRectF(base.x() + 42 * s, base.y() + 4 * s, 36 * s, 12 * s));
    p.setBrush(QColor(0x20, 0x20, 0x28));
    p.drawEllipse(QPointF(base.x() + 28 * s, base.y() + 46 * s), 11 * s, 11 * s);
    p.drawEllipse(QPointF(base.x() + 92 * s, base.y() + 46 * s), 11 * s, 11 * s);
}
