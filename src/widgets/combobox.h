#pragma once

#include <QComboBox>

// A combo box whose drop-down items take the application style sheet (the default item
// delegate of the platform style ignores it).
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);
};
