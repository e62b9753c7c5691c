/*
 * Reports the current failure to the user, in one of two forms chosen by the DiagTest/ErrorMsg
 * setting in the ini file. The plain form shows the fault with OK/Cancel (on a console, the fault
 * alone), returns 0 and ends the program on anything but OK. The diagnostic form offers
 * Abort/Retry/Ignore: Retry and Ignore trip a break point and return 4 or 5, and Abort asks
 * whether to go on in the caller's handler. The exception overload makes the exception the current
 * failure first, and Confirm, ConfirmNo and ErrorSound send their own failures back through it.
 */
#include "error_reporter.h"

#include "core_state.h"

#include <QFile>

#include <csignal>

namespace {
const QString kBreak = QStringLiteral("\n");

// A nonzero TracerPid means a tracer is attached; mid(10) skips the ten characters of
// "TracerPid:". An unreadable file or a missing line counts as no debugger.
bool DebuggerAttached() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("TracerPid:")) return line.mid(10).trimmed() != "0";
    return false;
}

// The diagnostic form's Retry and Ignore stop at a break point; without a debugger
// to stop in, the program ends there.
int BreakPoint(int result) {
    // With no tracer, endProgram(1) is called before SIGTRAP is raised; with one, the signal stops
    // in the debugger and the result goes back to the caller on resume.
    if (!DebuggerAttached()) Core().prompts().endProgram(1);
    std::raise(SIGTRAP);
    return result;
}
} // namespace

int HandleError(const QString& procedure, const QString& extra) {
    CoreState& core = Core();
    const QString diag =
        core.settings().read(core.IniPath, QStringLiteral("DiagTest"), QStringLiteral("ErrorMsg"));

    // Any value other than Y in any case, an empty or missing setting included, gives the plain
    // form.
    if (diag.compare(QLatin1String("Y"), Qt::CaseInsensitive) != 0) {
        QString msg;
        // With no positive number, the message starts with the two breaks alone.
        if (core.ErrNumber > 0)
            msg = core.ErrDescription + QStringLiteral(" (") + QString::number(core.ErrNumber) +
                  QStringLiteral(")");
        msg += kBreak + kBreak;
        if (!extra.isEmpty()) msg += extra + kBreak + kBreak;
        // A console has no OK or Cancel to choose: its message ends with the fault.
        const bool console = dynamic_cast<ConsolePrompts*>(&core.prompts()) != nullptr;
        // The message so far always ends in two breaks, so chop takes exactly those off.
        if (console)
            msg.chop(kBreak.size() * 2);
        else
            msg += Tr(QStringLiteral("Select OK to continue, Cancel to exit "),
                      QStringLiteral("Choisissez OK pour continuer, Annuler pour sortir ")) +
                   core.AppTitle + QStringLiteral(".");
        int answer = MsgBox(msg, Buttons::OkCancel, Icon::Warning, procedure);
        // Any answer but OK, Cancel or a closed box, ends the program.
        if (answer != Answer::Ok) core.prompts().endProgram(1);
        return 0;
    }

    QString msg = core.ErrDescription + QStringLiteral(" (") + QString::number(core.ErrNumber) +
                  QStringLiteral(")") + kBreak + kBreak;
    if (!extra.isEmpty()) msg += extra + kBreak + kBreak;
    msg += QStringLiteral("Abort - Continue or End") + kBreak + QStringLiteral("Retry - Resume") +
           kBreak + QStringLiteral("Ignore - Resume next") + kBreak;
    int answer = MsgBox(msg, Buttons::AbortRetryIgnore, Icon::None, procedure);
    if (answer == Answer::Retry) return BreakPoint(4);
    if (answer == Answer::Ignore) return BreakPoint(5);
    // Abort (or the box closed).
    if (Confirm(QStringLiteral("Yes = Continue in local error handler") + kBreak +
                QStringLiteral("No = End")))
        return 0;
    core.prompts().endProgram(1);
    return 0;
}

int HandleError(const std::exception& e, const QString& procedure, const QString& extra) {
    // Recorded first, so that the report reads this exception as the current failure.
    Core().setFailure(e);
    return HandleError(procedure, extra);
}

bool Confirm(const QString& prompt, const QString& title) {
    try {
        return MsgBox(prompt, Buttons::YesNo, Icon::Question, title, 0) == Answer::Yes;
    } catch (const std::exception& e) {
        // A failure of the box itself is reported and counts as No.
        HandleError(e, QStringLiteral("Functions.Confirm"));
        return false;
    }
}

bool ConfirmNo(const QString& prompt, const QString& title) {
    try {
        // The last argument picks the second button, No, as the default, where Confirm passes 0
        // for Yes.
        return MsgBox(prompt, Buttons::YesNo, Icon::Question, title, 1) == Answer::Yes;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Functions.ConfirmNo"));
        return false;
    }
}

void ErrorSound() {
    try {
        Core().prompts().errorSound();
    } catch (const std::exception& e) {
        // The failure is reported instead, and no beep is sounded.
        HandleError(e, QStringLiteral("Functions.ErrorSound"));
    }
}
