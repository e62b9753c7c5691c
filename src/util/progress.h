#pragma once

#include <QString>
#include <QVariant>

// The progress window: a status text, an optional progress bar and an optional
// Cancel button that sets the cancel marker. The windowed program installs a real
// window; without one the calls do nothing.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    virtual void showWindow(const QString& text, bool showCancel, const QString& caption,
                            bool showProgress) {
        (void)text, (void)showCancel, (void)caption, (void)showProgress;
    }
    virtual void hideWindow() {}
    virtual void setText(const QString& text) { (void)text; }
    virtual void setProgress(int percent) { (void)percent; }
    // Lets pending window events run so that Cancel can be pressed.
    virtual void processEvents();

    QString cancelMarker; // "X" once Cancel was pressed
};

// StatusBox(show, text, showCancel, caption, showProgress).
void StatusBox(bool show, const QString& text = {}, bool showCancel = false,
               const QString& caption = {}, bool showProgress = false);
void SetStatusText(const QVariant& value);
void SetStatusProgress(const QVariant& percent = {});
// True when the user pressed Cancel in the progress window.
bool StatusCancelled();
