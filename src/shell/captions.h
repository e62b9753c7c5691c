#pragma once

#include <QString>

class QMainWindow;
class QToolBar;
class QWidget;

// Windows are designed with English captions. In French these replace them with
// the French ones; in English they do nothing.

// The menu titles and menu entries of the main window, found by object name.
void FixLanguageMain(QMainWindow* main);
// The tooltips of the toolbar's buttons.
void FixLanguageToolBar(QToolBar* toolbar);
// The window's caption, then the captions of its labels, check boxes, option
// buttons, push buttons and frames.
void FixLanguageCaptions(QWidget* window);

// The French form of a control caption (letter case ignored); the caption itself
// when it has none.
QString FrenchCaption(const QString& english);
