#include "progress.h"

#include "core_state.h"
#include "error_reporter.h"

#include <QCoreApplication>

void ProgressWindow::processEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void StatusBox(bool show, const QString& text, bool showCancel, const QString& caption,
               bool showProgress) {
    try {
        auto& s = Core().status();
        if (show) {
            s.showWindow(text, showCancel, caption, showProgress);
        } else {
            s.hideWindow();
            s.cancelMarker.clear();
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Functions.StatusBox"));
    }
}

void SetStatusText(const QVariant& value) {
    try {
        Core().status().setText(value.isNull() ? QString() : value.toString());
    } catch (...) {
    }
}

void SetStatusProgress(const QVariant& percent) {
    try {
        bool ok = false;
        double p = percent.isNull() ? 0 : percent.toDouble(&ok);
        Core().status().setProgress(ok ? static_cast<int>(p) : 0);
    } catch (...) {
    }
}

bool StatusCancelled() {
    return Core().status().cancelMarker == QLatin1String("X");
}
