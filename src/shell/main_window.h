#pragma once

#include <QMainWindow>

class QMdiArea;

// The program's one top-level window: a frame for the child windows.
class MainScrn : public QMainWindow {
    Q_OBJECT
public:
    explicit MainScrn(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdi_; }

    // Window geometry in twips (1/1440 inch).
    static int TwipsPerPixelX();
    static int TwipsPerPixelY();

    // Sets the caption: the application title, " - " and the company name.
    void ShowCurrentCompanyName(const QString& name = QString(), bool useName = false);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void LoadGeometry();
    void SaveGeometry();

    QMdiArea* mdi_;
};

// Enlarges the window to the minimums (twips) and brings it back on screen.
void FixPosition(QWidget* window, int minHeight = 0, int minWidth = 0);

// Writes CurrentCompany/Number: the current company's number, 0 when there is none.
void SaveCurrentCompany();
