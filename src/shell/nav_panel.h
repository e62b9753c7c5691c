#pragma once

#include <QTreeView>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class RecordTreeModel;

// The tree of companies and their employees; swallows keys, reports releases.
class NavTree : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
signals:
    void released(Qt::MouseButton button);
    void activatedByMouse();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The navigation panel at the left of the main window: the tree, through which
// the current company and employee move and the editors open, and the list of
// open windows.
class frmLeftPanel : public QWidget {
    Q_OBJECT
public:
    // area: the client area whose windows the list shows.
    explicit frmLeftPanel(QMdiArea* area, QWidget* parent = nullptr);

    // The tree's nodes are the indexes of its model (a RecordTreeModel): the root,
    // the companies, their employees.
    NavTree* tree() const { return tvwMain; }
    QListWidget* openWindows() const { return lstOpenWindows; }
    QLabel* openWindowsLabel() const { return lblOpenWindows; }

    void LoadTreeView();
    void AlignTreeView();
    // Makes the selected node's company and employee current; false when the
    // move was cancelled or failed.
    bool MoveToSelectedItem();
    void LoadOpenWindowsList();
    void RemoveWindowFromList(const QString& caption);

    // Design width in twips.
    static constexpr int DesignWidth = 3420;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Released(Qt::MouseButton button);
    void Clicked();
    void OpenWindowClicked(QListWidgetItem* item);
    void PlaceList();

    QMdiArea* area_;
    RecordTreeModel* model_;
    NavTree* tvwMain;
    QLabel* lblOpenWindows;
    QListWidget* lstOpenWindows;
    bool rightButton_ = false;
    int listHeight_ = 840 / 15;
};

// The decorative panel behind the child windows.
class frmRightPanel : public QWidget {
    Q_OBJECT
public:
    explicit frmRightPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The company number a tree node stands for, and an employee node's number.
int NodeCompany(const QModelIndex& node);
int NodeEmployee(const QModelIndex& node); // -1 for other nodes
