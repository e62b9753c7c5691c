#pragma once

#include "progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window: status text, progress bar and Cancel, shown without a
// modal wait while a long operation keeps the thread; the other windows take no
// input meanwhile.
class Status : public QDialog, public ProgressWindow {
    Q_OBJECT
public:
    explicit Status(QWidget* parent = nullptr);

    void showWindow(const QString& text, bool showCancel, const QString& caption,
                    bool showProgress) override;
    void hideWindow() override;
    void setText(const QString& text) override;
    void setProgress(int percent) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}

private:
    QLabel* lblStatus;
    QProgressBar* gauProgress;
    QPushButton* cmdCancel;
};
