/*
 * Creates two buttons owned by the window, plus a row whose stretch pushes them right; the caller
 * must add the returned row to a layout.
 */
#include "button_row.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* MakeButtonRow(QWidget* window, QPushButton*& first, const QString& firstName,
                           QPushButton*& second, const QString& secondName) {
    first = new QPushButton(window);
    first->setObjectName(firstName);
    first->setDefault(true);
    second = new QPushButton(window);
    second->setObjectName(secondName);
    second->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(first);
    row->addWidget(second);
    return row;
}
