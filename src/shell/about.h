#pragma once

#include <QDialog>

class QLabel;
class QPixmap;
class QPushButton;

// The About box: the program's name and year, its version and file date, the
// folder it runs from, and a way to the system's information tool.
class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);

    // The program's picture, drawn rather than loaded so that it needs no file.
    static QPixmap ProgramPicture(int size);

private:
    void Form_Load();
    void cmdSysInfo_Click();

    QLabel* Picture1;
    QLabel* lblTitle;
    QLabel* lblDescription;
    QLabel* lblVersion;
    QLabel* lblAppPath;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;
};

// Shows the About box, modal, centred on the parent's window.
void ShowAboutBox(QWidget* parent);
