#pragma once

#include "shared/filters/ternary_flag.h"

#include <QWidget>

#include <functional>

class VChip;

// Three chips, any, yes and no, for a three-way condition. Tapping a chip, the selected one too,
// reports that chip's flag; the screen sets the new value back.
class FilterTernaryToggle : public QWidget
{
    Q_OBJECT
public:
    FilterTernaryToggle(TernaryFlag value, std::function<void(TernaryFlag)> onChanged, const QString &yesLabel,
                        const QString &noLabel, QWidget *parent = nullptr);

    void setValue(TernaryFlag value);
    TernaryFlag value() const { return m_value; }
    VChip *chip(TernaryFlag flag) const;

private:
    QList<VChip *> m_chips;
    TernaryFlag m_value;
};
