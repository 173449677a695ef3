/*
 * Shows a list of records as chips and reuses each chip for as long as its id stays in the list.
 * New items, a new selection and a click on the Show more chip each change one field and run
 * rebuild, which orders the items, retires chips whose ids are gone and fills the layout again. A
 * click on a record's chip leaves m_selected alone: it hands the next list to m_onChanged, and the
 * cloud follows when setSelectedIds is called.
 */
#include "shared/filters/ui/filter_lookup_multi_select.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QLabel>
#include <QSet>

#include <algorithm>

namespace {
// The gap between chips on a line and between lines.
constexpr int chipGap = 6;
} // namespace

FilterLookupMultiSelect::FilterLookupMultiSelect(QStringList selectedIds,
                                                 std::function<void(const QStringList &)> onChanged, QString emptyText,
                                                 QWidget *parent)
    : QWidget(parent), m_layout(new VWrapLayout(this, chipGap, chipGap)), m_selected(std::move(selectedIds)),
      m_onChanged(std::move(onChanged)), m_emptyText(std::move(emptyText))
{
    setObjectName(QStringLiteral("filterLookupMultiSelect"));
    rebuild();
}

void FilterLookupMultiSelect::setItems(std::vector<FilterPickItem> items)
{
    m_items = std::move(items);
    rebuild();
}

void FilterLookupMultiSelect::setSelectedIds(const QStringList &ids)
{
    m_selected = ids;
    rebuild();
}

std::vector<FilterPickItem> FilterLookupMultiSelect::ordered(const std::vector<FilterPickItem> &items,
                                                             const QStringList &selectedIds)
{
    std::vector<FilterPickItem> picked, rest;
    // Picked items keep the order of the source list, not the order of picking: with items C, A,
    // D, B and the picks B then C, the result is C, B, A, D.
    for (const FilterPickItem &item : items)
        (selectedIds.contains(item.id) ? picked : rest).push_back(item);
    // Plain code-unit order, as the labels are stored.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const FilterPickItem &a, const FilterPickItem &b) { return a.label < b.label; });
    picked.insert(picked.end(), rest.begin(), rest.end());
    return picked;
}

namespace {
// A widget that leaves the cloud: hidden and unnamed at once (it may be the one being clicked),
// deleted once the event loop gets back.
void retire(QWidget *widget)
{
    // Clearing the name at once keeps a lookup by name from finding the leaving widget when a new
    // one with the same name is made before the deletion runs.
    widget->hide();
    widget->setObjectName(QString());
    widget->deleteLater();
}
} // namespace

VChip *FilterLookupMultiSelect::chipFor(const FilterPickItem &item)
{
    const bool selected = m_selected.contains(item.id);
    // value() gives a null pointer for an unknown id, so this branch runs only for a chip that
    // already exists. It needs just its label and state refreshed, since its click handler was
    // connected when it was made.
    if (VChip *chip = m_chips.value(item.id)) {
        chip->setLabel(item.label);
        chip->setSelected(selected);
        return chip;
    }
    auto *chip = new VChip(item.label, selected, this);
    chip->setObjectName(QStringLiteral("lookupChip_") + item.id);
    // The handler keeps the id but reads m_selected at the time of the click, so a reused chip
    // works on the latest selection. Selected ids that no item carries stay in the list it
    // reports.
    connect(chip, &VChip::clicked, this, [this, id = item.id] {
        QStringList next = m_selected;
        if (!next.removeOne(id))
            next.append(id);
        if (m_onChanged)
            m_onChanged(next);
    });
    m_chips.insert(item.id, chip);
    return chip;
}

void FilterLookupMultiSelect::rebuild()
{
    // The layout is filled again in the new order; the chips themselves stay.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    // Until the first setItems there is no list at all, and the cloud then shows the same empty
    // text as for a list without items.
    const std::vector<FilterPickItem> all = m_items ? ordered(*m_items, m_selected) : std::vector<FilterPickItem>{};

    QSet<QString> present;
    for (const FilterPickItem &item : all)
        present.insert(item.id);
    // erase() returns the following entry, so the iterator is advanced by hand only when a chip is
    // kept.
    for (auto it = m_chips.begin(); it != m_chips.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        retire(it.value());
        it = m_chips.erase(it);
    }

    if (all.empty()) {
        if (!m_empty) {
            m_empty = new QLabel(m_emptyText, this);
            m_empty->setObjectName(QStringLiteral("lookupEmpty"));
            m_empty->setTextFormat(Qt::PlainText);
            m_empty->setFont(AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted).font());
            QPalette pal = m_empty->palette();
            pal.setColor(QPalette::WindowText, AppTheme::of(this).colorScheme.onSurfaceVariant);
            m_empty->setPalette(pal);
        }
        m_layout->addWidget(m_empty);
        m_empty->show();
        if (m_more) {
            retire(m_more);
            m_more = nullptr;
        }
        return;
    }
    if (m_empty) {
        retire(m_empty);
        m_empty = nullptr;
    }

    const int total = int(all.size());
    // The limit counts picked chips too: with 25 items, 12 of them picked, the first 10 picked
    // show and 15 are hidden. Exactly 10 items show in full, without the extra chip.
    const int shown = (m_showAll || total <= shortListSize) ? total : shortListSize;
    for (int i = 0; i < total; ++i) {
        VChip *chip = chipFor(all[size_t(i)]);
        if (i < shown) {
            m_layout->addWidget(chip);
            chip->show();
        } else {
            // A chip past the limit is no longer in the layout, so one that was visible before has
            // to be hidden or it would stay at its old place.
            chip->hide();
        }
    }
    if (shown == total) {
        if (m_more) {
            retire(m_more);
            m_more = nullptr;
        }
        return;
    }
    const int hidden = total - shown;
    const QString label = ResponsiveContext::localized(this, QStringLiteral("Show %1 more").arg(hidden),
                                                       QStringLiteral("عرض %1 آخرين").arg(hidden));
    if (!m_more) {
        m_more = new VChip(label, false, this);
        m_more->setObjectName(QStringLiteral("lookupShowMore"));
        connect(m_more, &VChip::clicked, this, [this] {
            // The flag is set first so that rebuild shows everything. It then retires this very
            // chip while its click is still being handled, which is why retire puts off the
            // deletion.
            m_showAll = true;
            rebuild();
        });
    }
    // Set on a reused chip as well, because the number of hidden items can change with each list.
    m_more->setLabel(label);
    m_layout->addWidget(m_more);
    m_more->show();
}
