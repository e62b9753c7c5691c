#pragma once

#include <QChar>
#include <QObject>
#include <QString>

// Whether a typed character may go into a field of the given template:
// N a number, Z a whole number, + no minus sign, P a telephone number, Y a yes/no
// letter, F a name usable as a file name (letters compared without regard to case).
bool IsValidKey(QChar key, const QString& keyTemplate);

// Filters the keys typed into a text field by its template: a refused key beeps
// and is discarded; pasting with Ctrl+V is refused, pasting with the mouse is not.
class KeyFilter : public QObject {
public:
    KeyFilter(const QString& keyTemplate, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString template_;
};
