/*
 * Drives the progress window that the core state holds. StatusBox and the status setters pass
 * straight through to it. Progress objects nest through the static active_ pointer, each keeping
 * the one outside it. Each shows the window only after the show delay on its own clock, and it
 * brings the window up to date no oftener than the update interval, timed by due_. ConsoleProgress
 * plays the window as one terminal line rewritten in place. A Cancel press is the marker "X",
 * which is cleared on hiding, when an operation starts, when one ends unseen, and on resume.
 */
#include "progress.h"

#include "core_state.h"
#include "error_reporter.h"

#include <QCoreApplication>

void ProgressWindow::processEvents() {
    // Before an application object exists there are no events to run.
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
            // Cleared on hiding, so a Cancel pressed here does not stop the next status box.
            s.cancelMarker.clear();
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Functions.StatusBox"));
    }
}

void SetStatusText(const QVariant& value) {
    try {
        // Any exception is swallowed: a status text never reaches the error reporter.
        Core().status().setText(value.isNull() ? QString() : value.toString());
    } catch (...) {
    }
}

void SetStatusProgress(const QVariant& percent) {
    try {
        bool ok = false;
        // A null or non-numeric value gives 0, and a fraction is cut off, so 42.9 shows 42.
        double p = percent.isNull() ? 0 : percent.toDouble(&ok);
        Core().status().setProgress(ok ? static_cast<int>(p) : 0);
    } catch (...) {
    }
}

bool StatusCancelled() {
    return Core().status().cancelMarker == QLatin1String("X");
}

// --- Progress -----------------------------------------------------------------

Progress* Progress::active_ = nullptr;

Progress::Progress(const QString& text, qint64 total, const QString& caption)
    : outer_(active_), text_(text), caption_(caption.isEmpty() ? Core().AppTitle : caption),
      total_(total) {
    // The constructor pushes this operation on the stack that MakeWayForMessage reads; due_ starts
    // at the show delay, so steps before it cost only a clock read.
    active_ = this;
    // A press left over from an earlier operation stops nothing here.
    Core().status().cancelMarker.clear();
    clock_.start();
    due_ = Core().status().showDelay();
}

Progress::~Progress() {
    // Restoring the outer operation is correct only when operations end in the reverse order of
    // their start, as nested scopes do.
    active_ = outer_;
    if (!shown_) {
        Core().status().cancelMarker.clear();
        return;
    }
    // Work that went to its end is seen to, before the window goes.
    if (total_ > 0 && done_ >= total_ && percentShown_ != 100) Core().status().setProgress(100);
    StatusBox(false);
}

void Progress::hide() {
    if (!shown_) return;
    Core().status().hideWindow();
    shown_ = false;
    percentShown_ = -1;
    // Back after the show delay, should the work go on.
    due_ = clock_.elapsed() + Core().status().showDelay();
}

void Progress::MakeWayForMessage() {
    if (active_) active_->hide();
}

bool Progress::step(qint64 done) {
    done_ = done;
    const qint64 now = clock_.elapsed();
    if (now >= due_) update(now);
    return !cancelled();
}

void Progress::update(qint64 now) {
    ProgressWindow& window = Core().status();
    if (!shown_) {
        // Only a first showing reaches this; while the clock is under the delay, the next try
        // moves to the delay's end.
        if (now < window.showDelay()) {
            due_ = window.showDelay();
            return;
        }
        shown_ = true;
        textShown_ = text_;
        window.showWindow(text_, true, caption_, total_ > 0);
    }
    if (textShown_ != text_) {
        textShown_ = text_;
        window.setText(text_);
    }
    if (total_ > 0) {
        // done is clamped to 0..total first: 37 of 120 gives 3700 / 120 = 30.
        const int percent = int(qBound<qint64>(0, done_, total_) * 100 / total_);
        if (percent != percentShown_) {
            percentShown_ = percent;
            window.setProgress(percent);
        }
    }
    window.processEvents();
    // Timed after the events have run, so a slow event pass does not bring the next update nearer.
    due_ = clock_.elapsed() + window.updateInterval();
}

void Progress::setText(const QString& text) {
    text_ = text;
    // Shown at once where the window is up: a new stage may start with a long step.
    if (shown_) update(clock_.elapsed());
}

void Progress::setTotal(qint64 total) {
    total_ = total;
    // done starts again at 0, so the new stage's bar starts empty.
    done_ = 0;
    if (shown_) update(clock_.elapsed());
}

bool Progress::cancelled() const {
    return StatusCancelled();
}

void Progress::resume() {
    Core().status().cancelMarker.clear();
}

// --- ConsoleProgress ----------------------------------------------------------

void ConsoleProgress::showWindow(const QString& text, bool, const QString&, bool showProgress) {
    text_ = text.trimmed();
    // -1 leaves the percentage off the line.
    percent_ = showProgress ? 0 : -1;
    write();
}

void ConsoleProgress::setText(const QString& text) {
    text_ = text.trimmed();
    write();
}

void ConsoleProgress::setProgress(int percent) {
    percent = qBound(0, percent, 100);
    // While the line is open, an unchanged percentage is not written again.
    if (open_ && percent == percent_) return;
    percent_ = percent;
    write();
}

void ConsoleProgress::write() {
    QString line = text_;
    if (percent_ >= 0) line += QLatin1Char(' ') + QString::number(percent_) + QLatin1Char('%');
    // A shorter line than the last one covers what is left of it.
    const qsizetype width = line.size();
    // For example, after "Importing... 42%" (16 characters), "Done" gets 12 spaces; width_ keeps
    // the unpadded 4.
    if (open_ && width < width_) line += QString(width_ - width, QLatin1Char(' '));
    width_ = width;
    // The carriage return brings the cursor back to the start, so the new text overwrites the old
    // line.
    std::fprintf(stream_, "\r%s", line.toLocal8Bit().constData());
    std::fflush(stream_);
    open_ = true;
}

void ConsoleProgress::endLine() {
    // Ending only an open line keeps repeated calls from writing blank lines.
    if (!open_) return;
    std::fputc('\n', stream_);
    std::fflush(stream_);
    open_ = false;
    width_ = 0;
}
