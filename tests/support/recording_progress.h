#pragma once

#include "progress.h"

#include <QList>
#include <QString>
#include <QStringList>

// A progress window for tests: it appears at the first step and is brought up to
// date at every step, whatever the time taken. It keeps what it was shown and, when
// told, presses Cancel.
class RecordingProgress : public ProgressWindow {
public:
    void showWindow(const QString& text, bool showCancel, const QString& caption,
                    bool showProgress) override {
        shown << caption + QStringLiteral(" | ") + text;
        text_ = text;
        cancel = showCancel;
        bar = showProgress;
        visible = true;
    }
    void hideWindow() override {
        visible = false;
        ++hidden;
    }
    void setText(const QString& text) override {
        texts << text;
        text_ = text;
    }
    void setProgress(int percent) override { percents << percent; }
    void processEvents() override {
        ++events;
        if (!cancelWhile_.isNull() && text_.startsWith(cancelWhile_) &&
            ++eventsWhile_ == cancelAfter_)
            cancelMarker = QStringLiteral("X");
    }
    int showDelay() const override { return 0; }
    int updateInterval() const override { return 0; }

    // Cancel is pressed at the after-th time the window's events run while its text
    // begins with text ("" for any text).
    void cancelAt(const QString& text, int after) {
        cancelWhile_ = text.isNull() ? QStringLiteral("") : text;
        cancelAfter_ = after;
        eventsWhile_ = 0;
    }
    const QString& text() const { return text_; }

    QStringList shown; // "caption | text" each time the window appeared
    QStringList texts; // the texts that followed
    QList<int> percents;
    bool cancel = false, bar = false, visible = false;
    int hidden = 0, events = 0;

private:
    QString text_;
    QString cancelWhile_;
    int cancelAfter_ = 0, eventsWhile_ = 0;
};
