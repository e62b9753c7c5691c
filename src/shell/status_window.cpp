#include "status_window.h"
#include "prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

Status::Status(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Status"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // While the window is up, the operation it follows holds the program: the
    // other windows take no input, only Cancel does.
    setWindowModality(Qt::ApplicationModal);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setFont(QFont(QStringLiteral("Arial"), 10));
    lblStatus->setMinimumWidth(320);
    gauProgress = new QProgressBar(this);
    gauProgress->setObjectName(QStringLiteral("gauProgress"));
    gauProgress->setRange(0, 100);
    // The bar alone: a number drawn over the dark bar could not be read.
    gauProgress->setTextVisible(false);
    gauProgress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #000080; }"));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setCursor(Qt::ArrowCursor);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancelMarker = QStringLiteral("X"); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(gauProgress);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    setCursor(Qt::WaitCursor);
}

void Status::showWindow(const QString& text, bool showCancel, const QString& caption,
                        bool showProgress) {
    setWindowTitle(caption);
    cmdCancel->setText(InFrench() ? QStringLiteral("&Annuler") : QStringLiteral("&Cancel"));
    cmdCancel->setVisible(showCancel);
    gauProgress->setVisible(showProgress);
    gauProgress->setValue(0);
    lblStatus->setText(text);
    adjustSize();
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    show();
    // Drawn before the work goes on, which may keep the program for a while before
    // the window's next turn.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 25);
    repaint();
    processEvents();
}

void Status::hideWindow() {
    hide();
}

void Status::setText(const QString& text) {
    lblStatus->setText(text);
    repaint();
}

void Status::setProgress(int percent) {
    gauProgress->setValue(qBound(0, percent, 100));
    repaint();
}

void Status::closeEvent(QCloseEvent* e) {
    e->ignore();
}
