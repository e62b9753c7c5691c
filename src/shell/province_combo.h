#pragma once

class QComboBox;

// Adds every code of the province list, in order, to a drop-down list.
void LoadComboProv(QComboBox* combo);
