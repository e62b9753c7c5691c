#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <exception>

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

    // How long an operation runs before its window appears, and how often at most
    // the window is brought up to date and its events run, in milliseconds.
    virtual int showDelay() const { return 500; }
    virtual int updateInterval() const { return 100; }

    QString cancelMarker; // "X" once Cancel was pressed
};

// StatusBox(show, text, showCancel, caption, showProgress).
void StatusBox(bool show, const QString& text = {}, bool showCancel = false,
               const QString& caption = {}, bool showProgress = false);
void SetStatusText(const QVariant& value);
void SetStatusProgress(const QVariant& percent = {});
// True when the user pressed Cancel in the progress window.
bool StatusCancelled();

// Thrown by Progress::check once the user pressed Cancel. The operation unwinds
// through it as through a failure: its transaction rolls back, its work file is
// removed. Whoever catches it tells the user that nothing was changed.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled by the user."; }
};

// The progress of one long operation, for as long as the object lives. The window
// (text, bar, Cancel) appears only once the work has run for the window's show
// delay; from then on the bar follows step() and the window's events run at its
// update interval, so that Cancel can be pressed and the window repaints. The
// window goes when the object does.
class Progress {
public:
    // total: the steps of the work (0 when unknown: no bar is shown); caption: the
    // window's title (the program's title when empty).
    Progress(const QString& text, qint64 total, const QString& caption = {});
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // done of the total steps are done; false once the user pressed Cancel.
    // Cheap enough to call for every record.
    bool step(qint64 done);
    // step(), throwing OperationCancelled once the user pressed Cancel.
    void check(qint64 done) {
        if (!step(done)) throw OperationCancelled();
    }
    // A new stage of the work: its text, and the steps it has (done starts again).
    void setText(const QString& text);
    void setTotal(qint64 total);

    bool cancelled() const;
    // The user was asked whether to stop and said No: the work goes on.
    void resume();
    bool shown() const { return shown_; }

    // Takes the window of the operation under way (if any) off the screen, so that
    // a message that ends the operation stands alone.
    static void MakeWayForMessage();

private:
    void update(qint64 now);
    void hide();

    static Progress* active_; // the innermost operation under way
    Progress* outer_ = nullptr;

    QString text_, caption_, textShown_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    int percentShown_ = -1;
    bool shown_ = false;
    qint64 due_ = 0; // the clock reading of the next update
    QElapsedTimer clock_;
};

// The progress of the command line on a terminal: one line on the stream,
// "Importing vehicles... 42%", rewritten in place and ended when the work ends.
// There is no Cancel: an interrupted command leaves each database as its
// transaction or work file does.
class ConsoleProgress : public ProgressWindow {
public:
    explicit ConsoleProgress(std::FILE* stream = stderr) : stream_(stream) {}
    ~ConsoleProgress() override { endLine(); }

    void showWindow(const QString& text, bool showCancel, const QString& caption,
                    bool showProgress) override;
    void hideWindow() override { endLine(); }
    void setText(const QString& text) override;
    void setProgress(int percent) override;
    void processEvents() override {}
    int updateInterval() const override { return 250; }

    // Ends the line being rewritten, so that a message starts on a line of its own.
    void endLine();

private:
    void write();

    std::FILE* stream_;
    QString text_;
    int percent_ = -1; // -1: no percentage
    qsizetype width_ = 0;
    bool open_ = false; // a line is on the stream and not ended
};
