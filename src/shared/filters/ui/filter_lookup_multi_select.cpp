#include "shared/filters/ui/filter_lookup_multi_select.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/v_chip.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {
// Chips per line; a fixed count keeps the cloud predictable without a flow layout.
constexpr int chipsPerLine = 3;
} // namespace

FilterLookupMultiSelect::FilterLookupMultiSelect(QStringList selectedIds,
                                                 std::function<void(const QStringList &)> onChanged, QString emptyText,
                                                 QWidget *parent)
    : QWidget(parent), m_layout(new QGridLayout(this)), m_selected(std::move(selectedIds)),
      m_onChanged(std::move(onChanged)), m_emptyText(std::move(emptyText))
{
    setObjectName(QStringLiteral("filterLookupMultiSelect"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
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
    for (const FilterPickItem &item : items)
        (selectedIds.contains(item.id) ? picked : rest).push_back(item);
    // Plain code-unit order, as the labels are stored.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const FilterPickItem &a, const FilterPickItem &b) { return a.label < b.label; });
    picked.insert(picked.end(), rest.begin(), rest.end());
    return picked;
}

void FilterLookupMultiSelect::rebuild()
{
    clearLayoutLater(m_layout);
    auto *grid = static_cast<QGridLayout *>(m_layout);
    if (!m_items || m_items->empty()) {
        auto *label = new QLabel(m_emptyText, this);
        label->setObjectName(QStringLiteral("lookupEmpty"));
        label->setTextFormat(Qt::PlainText);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, AppTheme::of(this).colorScheme.onSurfaceVariant);
        label->setPalette(pal);
        grid->addWidget(label, 0, 0);
        return;
    }
    const std::vector<FilterPickItem> all = ordered(*m_items, m_selected);
    const int total = int(all.size());
    const int shown = (m_showAll || total <= shortListSize) ? total : shortListSize;
    int cell = 0;
    auto place = [&](QWidget *w) {
        grid->addWidget(w, cell / chipsPerLine, cell % chipsPerLine, Qt::AlignLeading);
        ++cell;
    };
    for (int i = 0; i < shown; ++i) {
        const FilterPickItem &item = all[size_t(i)];
        auto *chip = new VChip(item.label, m_selected.contains(item.id), this);
        chip->setObjectName(QStringLiteral("lookupChip_") + item.id);
        connect(chip, &VChip::clicked, this, [this, id = item.id] {
            QStringList next = m_selected;
            if (!next.removeOne(id))
                next.append(id);
            if (m_onChanged)
                m_onChanged(next);
        });
        place(chip);
    }
    if (shown < total) {
        const int hidden = total - shown;
        auto *more = new VChip(ResponsiveContext::localized(this, QStringLiteral("Show %1 more").arg(hidden),
                                                            QStringLiteral("عرض %1 آخرين").arg(hidden)),
                               false, this);
        more->setObjectName(QStringLiteral("lookupShowMore"));
        connect(more, &VChip::clicked, this, [this] {
            m_showAll = true;
            rebuild();
        });
        place(more);
    }
}
