/*
 * Makes one chip per flag and keeps the chips in m_chips, where a chip's position is its flag's
 * integer value. A click goes to the callback without touching m_value. setValue then stores the
 * new flag and selects the chip at that position.
 */
#include "shared/filters/ui/filter_ternary_toggle.h"

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_wrap_layout.h"

#include <array>

namespace {
constexpr int ternaryChipGap = 8;
}

FilterTernaryToggle::FilterTernaryToggle(TernaryFlag value, std::function<void(TernaryFlag)> onChanged,
                                         const QString &yesLabel, const QString &noLabel, QWidget *parent)
    : QWidget(parent), m_value(value)
{
    setObjectName(QStringLiteral("filterTernaryToggle"));
    // The chips wrap when their labels are long for the width.
    auto *row = new VWrapLayout(this, ternaryChipGap, ternaryChipGap);
    // The order must equal the enum's numeric order, because setValue and chip use int(flag) as
    // the index into m_chips.
    const std::array<std::pair<TernaryFlag, QString>, 3> entries = {{
        {TernaryFlag::any, ResponsiveContext::localized(this, QStringLiteral("Any"), QStringLiteral("الكل"))},
        {TernaryFlag::yes, yesLabel},
        {TernaryFlag::no, noLabel},
    }};
    for (const auto &[flag, label] : entries) {
        auto *chip = new VChip(label, flag == value, this);
        chip->setObjectName(QStringLiteral("ternary_") + QLatin1String(FilterEnumNames<TernaryFlag>::names[int(flag)]));
        // Each chip holds its own copy of the callback and its flag, since the loop's variables
        // are gone when a click comes.
        connect(chip, &VChip::clicked, this, [onChanged, flag = flag] {
            if (onChanged)
                onChanged(flag);
        });
        row->addWidget(chip);
        m_chips.append(chip);
    }
}

void FilterTernaryToggle::setValue(TernaryFlag value)
{
    m_value = value;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(i == int(value));
}

VChip *FilterTernaryToggle::chip(TernaryFlag flag) const
{
    // An index outside the list gives null here, where operator[] would be invalid.
    return m_chips.value(int(flag));
}
