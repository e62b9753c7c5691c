#pragma once

#include <QString>

#include <exception>

// Tells the user about the current failure and lets them go on or end the program.
// Returns 0 (the caller abandons what failed), or, from the diagnostic form only,
// 4 (repeat the failed step) or 5 (go on with the next step).
int HandleError(const QString& procedure, const QString& extra = {});
// Makes the exception the current failure, then reports it.
int HandleError(const std::exception& e, const QString& procedure, const QString& extra = {});

// Yes/No questions with a question icon; Confirm defaults to Yes, ConfirmNo to No.
bool Confirm(const QString& prompt, const QString& title = {});
bool ConfirmNo(const QString& prompt, const QString& title = {});

// Four beeps: a keystroke or a value was refused.
void ErrorSound();

// Runs body; a failure goes to the error reporter under the procedure name and the
// fallback value is returned.
template <typename T, typename F> T Guarded(const QString& procedure, T fallback, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        HandleError(e, procedure);
        return fallback;
    }
}
// The same with a name that is only made into text when something fails.
template <typename T, typename F> T Guarded(const char* procedure, T fallback, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        HandleError(e, QString::fromLatin1(procedure));
        return fallback;
    }
}
template <typename F> void GuardedVoid(const QString& procedure, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        HandleError(e, procedure);
    }
}
