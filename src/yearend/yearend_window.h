#pragma once

#include <QDialog>

class Shell;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Bringing last year's database file forward on demand: the user points at the
// folder that holds Krb2014.mdb, and this year's Krb2015.mdb is replaced by its
// converted copy. The old file is kept as a dated backup beside it.
class RollFwd : public QDialog {
    Q_OBJECT
public:
    explicit RollFwd(QWidget* parent = nullptr);

    QString folder() const { return folder_; }
    // Shows the folder in the field and its files in the list.
    void setFolder(const QString& folder);

    // Shows (creating) the one window; an open one is brought to the front.
    static RollFwd* Start();
    static RollFwd* Instance();

private:
    void Form_Load();
    void cmdBrowse_Click();
    void cmdRollFwd_Click();
    // Closes the database, converts a copy and swaps it in; true when done.
    // backup receives the path of the kept old file ("" when there was none).
    bool ReplaceDatabase(const QString& source, QString& backup);

    QString folder_;
    QLabel* lblFileListBox;
    QGroupBox* fraDirectory;
    QLineEdit* dirList;
    QPushButton* cmdBrowse;
    QListWidget* filList;
    QPushButton* cmdRollFwd;
    QPushButton* cmdCancel;
};

// File, "Copy Current Year Data to Planning Year": the questions, then the copy.
void CopyCurrentToPlanning();

// Connects the year-end menu entries of the main window.
// File, Start Next Year: makes next year's database from this year's, as bringing
// last year's file forward does, and opens the program in that year.
void StartNextYear();
// File, Open Another Year: opens the program in another year whose file the folder
// holds.
void OpenAnotherYear();

void RegisterYearEndCommands(Shell* main);
