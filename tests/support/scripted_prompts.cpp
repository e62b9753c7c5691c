/*
 * Answers the program's prompts from a queue that a test fills in advance, and records each prompt
 * in shown before answering it. Every prompt kind goes through next, which takes the answer at the
 * front, so all kinds share one queue in call order. Message prompts read an answer's code, and
 * the other kinds read its text. A prompt with nothing queued fails the test and throws
 * UnexpectedPrompt, which unwinds out of the code under test. endProgram keeps the exit code and
 * throws ProgramEnded.
 */
#include "scripted_prompts.h"

#include <QTest>

// The text is left empty, so a text prompt that receives this answer returns an empty string.
ScriptedPrompts& ScriptedPrompts::answer(int a) {
    answers_.push_back({a, {}});
    return *this;
}
// The code is 0, so a message prompt that receives a text answer returns 0.
ScriptedPrompts& ScriptedPrompts::answerText(const QString& text) {
    answers_.push_back({0, text});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::answerPath(const QString& path) {
    return answerText(path);
}

ScriptedPrompts::Ans ScriptedPrompts::next(const QString& what) {
    if (answers_.empty()) {
        // qFail only records the failure, so the throw is what stops the prompt from returning an
        // invented answer.
        QTest::qFail(qPrintable(QStringLiteral("Unexpected prompt: ") + what), __FILE__, __LINE__);
        throw UnexpectedPrompt{what};
    }
    // The answer is copied before pop_front, because pop_front invalidates the reference to the
    // front element.
    Ans a = answers_.front();
    answers_.pop_front();
    return a;
}

int ScriptedPrompts::message(const MessageRequest& request) {
    // The request is recorded and handed to onMessage before next runs, so even a prompt that
    // fails the test shows up in shown.
    shown.append({QStringLiteral("message"), request, request.text, request.title, {}});
    if (onMessage) onMessage(request);
    return next(request.title + QStringLiteral(": ") + request.text).code;
}

QString ScriptedPrompts::input(const QString& prompt, const QString& title,
                               const QString& proposed) {
    shown.append({QStringLiteral("input"), {}, prompt, title, proposed});
    return next(QStringLiteral("input ") + prompt).text;
}

QString ScriptedPrompts::openFile(const FileRequest& request) {
    // File and folder prompts store the title as both prompt and title, and the folder in the
    // proposed slot.
    shown.append({QStringLiteral("open"), {}, request.title, request.title, request.folder});
    return next(QStringLiteral("open file ") + request.title).text;
}

QString ScriptedPrompts::saveFile(const FileRequest& request) {
    shown.append({QStringLiteral("save"), {}, request.title, request.title, request.folder});
    return next(QStringLiteral("save file ") + request.title).text;
}

QString ScriptedPrompts::chooseFolder(const QString& title, const QString& folder) {
    shown.append({QStringLiteral("folder"), {}, title, title, folder});
    return next(QStringLiteral("folder ") + title).text;
}

void ScriptedPrompts::endProgram(int exitCode) {
    // ended is set before the throw, so a test that catches ProgramEnded elsewhere can still read
    // the code.
    ended = exitCode;
    throw ProgramEnded{exitCode};
}

// Collects the prompt of every recorded entry of any kind: the request text for messages, and the
// title for file and folder prompts.
QStringList ScriptedPrompts::texts() const {
    QStringList out;
    for (const auto& s : shown)
        out << s.prompt;
    return out;
}
