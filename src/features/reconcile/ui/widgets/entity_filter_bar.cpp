/*
 * Builds a strip of chips that choose which entity's differences are shown. A click only calls
 * `onSelect`, with no value for the first chip and the entity's key for the others; the selection
 * is fixed when the bar is built.
 */
#include "features/reconcile/ui/widgets/entity_filter_bar.h"

#include "features/reconcile/ui/widgets/chip_strip.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "shared/widgets/v_chip.h"

#include <QVBoxLayout>

#include <algorithm>

EntityFilterBar::EntityFilterBar(const DivergenceSummary &summary, const std::optional<QString> &selected,
                                 std::function<void(std::optional<QString>)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reconcileEntityBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // An explicitly hidden widget stays hidden when its parent is shown, so the empty bar does not
    // appear.
    if (summary.byEntity.empty()) {
        hide();
        return;
    }
    auto entries = summary.byEntity;
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    const ReconcileWords words(this);
    auto *strip = new ChipStrip(this);
    auto *all = new VChip(words.allEntities(), !selected, strip);
    all->setObjectName(QStringLiteral("reconcileEntityAll"));
    connect(all, &QAbstractButton::clicked, this, [onSelect] { onSelect(std::nullopt); });
    strip->addChip(all);
    m_chips.append(all);
    for (const auto &[entity, count] : entries) {
        // An empty `selected` equals no entity, so then only the first chip is marked.
        auto *chip = new VChip(entityBarLabel(entity) + u" · "_qs + QString::number(count), selected == entity, strip);
        chip->setObjectName(u"reconcileEntity_"_qs + entity);
        // A structured binding cannot be captured portably by a lambda in C++17, hence the named
        // copy.
        const QString key = entity;
        connect(chip, &QAbstractButton::clicked, this, [onSelect, key] { onSelect(key); });
        strip->addChip(chip);
        m_chips.append(chip);
    }
    column->addWidget(strip);
}
