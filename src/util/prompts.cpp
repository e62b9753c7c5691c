/*
 * Routes message and input boxes through the prompts object that Core() holds, using the
 * application title when none is given, and keeps the French or English choice in that same core
 * state. ConsolePrompts asks nobody. Each message or input prompt is printed or recorded in shown,
 * a message returns the answer of its default button, and input returns the proposed text
 * unchanged.
 */
#include "prompts.h"

#include "core_state.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Maps the default button's position to its Answer value: YesNo with defaultButton 1 gives No (7),
// while a position outside the set's buttons, such as 5 or -1, falls back to the first button.
int defaultAnswer(const MessageRequest& r) {
    static const int ok[] = {Answer::Ok};
    static const int okCancel[] = {Answer::Ok, Answer::Cancel};
    static const int yesNo[] = {Answer::Yes, Answer::No};
    static const int yesNoCancel[] = {Answer::Yes, Answer::No, Answer::Cancel};
    static const int ari[] = {Answer::Abort, Answer::Retry, Answer::Ignore};
    const int* list = ok;
    int n = 1;
    switch (r.buttons) {
    case Buttons::Ok:
        list = ok, n = 1;
        break;
    case Buttons::OkCancel:
        list = okCancel, n = 2;
        break;
    case Buttons::YesNo:
        list = yesNo, n = 2;
        break;
    case Buttons::YesNoCancel:
        list = yesNoCancel, n = 3;
        break;
    case Buttons::AbortRetryIgnore:
        list = ari, n = 3;
        break;
    }
    int i = r.defaultButton >= 0 && r.defaultButton < n ? r.defaultButton : 0;
    return list[i];
}
} // namespace

int ConsolePrompts::message(const MessageRequest& request) {
    shown << request.text;
    QByteArray text = request.text.toLocal8Bit();
    if (!request.title.isEmpty())
        std::fprintf(stderr, "%s: %s\n", request.title.toLocal8Bit().constData(), text.constData());
    else
        std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    return defaultAnswer(request);
}

QString ConsolePrompts::input(const QString& prompt, const QString&, const QString& proposed) {
    shown << prompt;
    return proposed;
}

// std::_Exit runs no exit handlers and flushes no streams, so both streams are flushed first.
void ConsolePrompts::endProgram(int exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

int MsgBox(const QString& text, Buttons buttons, Icon icon, const std::optional<QString>& title,
           int defaultButton) {
    MessageRequest r;
    r.text = text;
    r.title = title ? *title : Core().AppTitle;
    r.buttons = buttons;
    r.icon = icon;
    r.defaultButton = defaultButton;
    return Core().prompts().message(r);
}

QString InputBox(const QString& prompt, const std::optional<QString>& title,
                 const QString& proposed) {
    return Core().prompts().input(prompt, title ? *title : Core().AppTitle, proposed);
}

QString Tr(const QString& english, const QString& french) {
    return InFrench() ? french : english;
}

bool InFrench() {
    return Core().French;
}

void SetFrench(bool french) {
    Core().French = french;
}
