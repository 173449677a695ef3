#pragma once

#include "shared/filters/ui/filter_choice_chip.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// Chips over a list of picked values: a chip is selected while its value is in the list, and a
// tap reports the list with that value taken out, or appended at the end, so the list keeps the
// order of picking. Values no chip carries stay in the list untouched. A chip is named prefix +
// value.
class FilterMultiChoiceBody : public QWidget
{
    Q_OBJECT

public:
    struct Option
    {
        QString value;
        QString label;
        FilterChoiceChip::Look look = {};
    };

    FilterMultiChoiceBody(const QString &prefix, std::vector<Option> options, QStringList current,
                          std::function<void(const QStringList &)> onChange, QWidget *parent = nullptr);

    void setCurrent(const QStringList &current);
    const QStringList &current() const { return m_current; }

    // The list after a tap on `value`.
    static QStringList toggled(QStringList list, const QString &value);

private:
    QStringList m_current;
    std::vector<std::pair<QString, FilterChoiceChip *>> m_chips;
};
