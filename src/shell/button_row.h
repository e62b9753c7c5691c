#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// A small window's two buttons at its lower right: the first is the default
// button (Enter), the second never takes Enter. Each gets its object name; the
// captions are set with the window's other texts.
QHBoxLayout* MakeButtonRow(QWidget* window, QPushButton*& first, const QString& firstName,
                           QPushButton*& second, const QString& secondName);
