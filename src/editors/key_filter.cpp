/*
 * Filters typed characters against a template of letters. IsValidKey judges one character, and
 * KeyFilter applies it to each key press of the watched widget, sounding ErrorSound and swallowing
 * refused keys. Paste is refused outright, so pasted text never reaches the per-character check.
 */
#include "key_filter.h"

#include "error_reporter.h"

#include <QKeyEvent>

// F allows printable characters except the listed separators; N, P or Z allow space and digits; P
// adds dash and parentheses; a minus passes unless the template has '+', and a period or comma
// unless it has 'Z'; Y allows YyNn. Example: template "N" accepts '-' through the minus rule.
bool IsValidKey(QChar key, const QString& keyTemplate) {
    try {
        const QString t = keyTemplate.toUpper();
        const ushort c = key.unicode();
        if (c == 8 || c == 9 || c == 13) return true;
        if (t.contains(QLatin1Char('F')) && c >= 32 &&
            !QStringLiteral(" :;,./\\|<>*?").contains(key))
            return true;
        if ((t.contains(QLatin1Char('N')) || t.contains(QLatin1Char('P')) ||
             t.contains(QLatin1Char('Z'))) &&
            (key == QLatin1Char(' ') || (c >= '0' && c <= '9')))
            return true;
        if (t.contains(QLatin1Char('P')) && QStringLiteral("-()").contains(key)) return true;
        if (!t.contains(QLatin1Char('+')) && key == QLatin1Char('-')) return true;
        if (!t.contains(QLatin1Char('Z')) && (key == QLatin1Char('.') || key == QLatin1Char(',')))
            return true;
        if (t.contains(QLatin1Char('Y')) && QStringLiteral("YyNn").contains(key)) return true;
        return false;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Functions.IsValidKey"));
        return false;
    }
}

KeyFilter::KeyFilter(const QString& keyTemplate, QObject* parent)
    : QObject(parent), template_(keyTemplate) {}

bool KeyFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys that type nothing (moves, function keys) pass; so do the editor's own
    // shortcuts, which are not characters.
    if (key->matches(QKeySequence::Paste)) {
        ErrorSound();
        return true;
    }
    const QString text = key->text();
    // Key presses that type nothing pass untouched.
    if (text.isEmpty()) return false;
    const QChar first = text.at(0);
    const bool control = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!first.isPrint()) {
        // Control characters other than Backspace, Tab and Enter are refused;
        // Delete and Escape type nothing and pass.
        if (!control || first.unicode() == 8 || first.unicode() == 9 || first.unicode() == 13)
            return false;
        ErrorSound();
        return true;
    }
    // A single refused character blocks the whole key press.
    for (QChar c : text)
        if (!IsValidKey(c, template_)) {
            ErrorSound();
            return true;
        }
    return false;
}
