/*
 * Makes one chip for each option and shows on them which values are in the picked list. A tap
 * passes the toggled list to onChange but leaves m_current as it is, so the owner has to call
 * setCurrent for the tap to take effect here.
 */
#include "shared/filters/ui/filter_multi_choice_body.h"

#include "shared/widgets/v_wrap_layout.h"

namespace {
constexpr int multiChoiceGap = 6;
} // namespace

FilterMultiChoiceBody::FilterMultiChoiceBody(const QString &prefix, std::vector<Option> options, QStringList current,
                                             std::function<void(const QStringList &)> onChange, QWidget *parent)
    : QWidget(parent), m_current(std::move(current))
{
    auto *wrap = new VWrapLayout(this, multiChoiceGap, multiChoiceGap);
    for (Option &option : options) {
        auto *chip = new FilterChoiceChip(option.label, false, option.look, this);
        chip->setObjectName(prefix + option.value);
        // The list is read when the tap comes, so it includes changes made through setCurrent
        // after construction.
        connect(chip, &QAbstractButton::clicked, this, [this, onChange, value = option.value] {
            if (onChange)
                onChange(toggled(m_current, value));
        });
        wrap->addWidget(chip);
        m_chips.push_back({option.value, chip});
    }
    // The chips were made unselected; this gives them their first state.
    setCurrent(m_current);
}

void FilterMultiChoiceBody::setCurrent(const QStringList &current)
{
    m_current = current;
    for (auto &[value, chip] : m_chips)
        chip->setSelected(m_current.contains(value));
}

QStringList FilterMultiChoiceBody::toggled(QStringList list, const QString &value)
{
    // removeOne tells whether the value was there: tapping a in [a, b] gives [b], and tapping it
    // again gives [b, a].
    if (!list.removeOne(value))
        list.append(value);
    return list;
}
