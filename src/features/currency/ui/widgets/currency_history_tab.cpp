/*
 * Builds the rate history view once in the constructor and refills it in render(), which runs at
 * the end of construction and again on each change signalled by the repository or the choices. A
 * pick in the box does not touch the list directly: it is written to the choices, whose signal
 * brings it back through render(). The chosen id is therefore held by CurrencyChoices and not by
 * this widget. The list and the empty state share the same place, and one of the two is visible at
 * a time.
 */
#include "features/currency/ui/widgets/currency_history_tab.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/currency/data/currency_repository.h"
#include "features/currency/providers/currency_choices.h"
#include "features/currency/providers/currency_providers.h"
#include "features/currency/ui/widgets/currency_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

// The members are initialised in the order the header declares them, so m_list has to stay
// declared before m_listLayout, which is built on it. The widgets made here are parented to the
// tab and go with it.
CurrencyHistoryTab::CurrencyHistoryTab(CurrencyRepository &currencies, CurrencyChoices &choices, QWidget *parent)
    : QWidget(parent), m_currencies(currencies), m_choices(choices), m_box(new QComboBox(this)),
      m_list(new QWidget(this)), m_listLayout(new QVBoxLayout(m_list)),
      m_empty(new VEmptyState(ResponsiveContext::localized(this, u"No rate history"_qs, u"لا يوجد سجل"_qs), this))
{
    setObjectName(QStringLiteral("currencyHistoryTab"));
    auto *column = new QVBoxLayout(this);
    const int side = int(ResponsiveContext::contentPadding(parent ? parent : this));
    column->setContentsMargins(side, side, side, 0);
    column->setSpacing(10);
    auto *caption = new VText(ResponsiveContext::localized(this, u"Select Currency"_qs, u"اختر العملة"_qs),
                              AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), this);
    caption->setThemedColor(AppColors::muted, AppColors::darkInk2);
    column->addWidget(caption);
    m_box->setObjectName(QStringLiteral("historyCurrencyBox"));
    m_box->setMinimumHeight(40);
    column->addWidget(m_box);
    // activated is sent for a pick by the user and not for index changes made in code, so
    // refilling the box in render() does not write a choice back. The id is read from the item's
    // data, as the visible label depends on the layout direction.
    connect(m_box, &QComboBox::activated, this,
            [this](int index) { m_choices.setHistoryCurrency(m_box->itemData(index).toString()); });

    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_listLayout->setContentsMargins(0, 0, 0, 88);
    m_listLayout->setSpacing(0);
    // The scroll area takes over m_list as its child here; with setWidgetResizable the list
    // follows the width of the view.
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    m_empty->setObjectName(QStringLiteral("historyEmptyState"));
    m_empty->setDsIcon(VIcons::clock);
    m_empty->setTone(VEmptyTone::neutral);
    // The scroll area and the empty state both have stretch 1. As render() hides one of them, the
    // other gets all the height left below the box.
    column->addWidget(m_empty, 1);

    connect(&m_currencies, &CurrencyRepository::changed, this, &CurrencyHistoryTab::render);
    connect(&m_choices, &CurrencyChoices::changed, this, &CurrencyHistoryTab::render);
    // Comes last because render() uses m_scroll, which is null until the scroll area above is
    // made, and needs the finished layout.
    render();
}

void CurrencyHistoryTab::render()
{
    // render() may set the history currency below, and a changed signal sent from there leads
    // straight back here. The guard drops that nested call, which would otherwise rebuild the box
    // and rows in the middle of this pass.
    if (m_rendering)
        return;
    m_rendering = true;
    const std::vector<CurrencyItem> choices = CurrencyProviders::withHistory(m_currencies.currencies());
    const std::optional<QString> &kept = m_choices.historyCurrency();
    const bool keptListed =
        kept && std::any_of(choices.begin(), choices.end(), [&](const CurrencyItem &c) { return c.id == *kept; });
    // A kept id that is no longer listed, or none at all, is replaced by the first listed
    // currency, and the replacement is stored in the choices. With an empty list nothing is
    // stored. This has to come before the box is filled, since the loop below selects by the
    // stored id.
    if (!keptListed && !choices.empty())
        m_choices.setHistoryCurrency(choices.front().id);
    m_box->clear();
    for (const CurrencyItem &currency : choices) {
        m_box->addItem(CurrencyTexts::entry(currency, this), currency.id);
        if (m_choices.historyCurrency() == currency.id)
            m_box->setCurrentIndex(m_box->count() - 1);
    }

    // The pointers are dropped before the widgets they point to are deleted, so m_rows does not
    // hold dangling ones.
    m_rows.clear();
    // takeAt hands the layout item to the caller but leaves the widget with m_list, so both are
    // deleted. The closing stretch is an item without a widget; deleting its null pointer does
    // nothing.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const CurrencyItem *selected = m_choices.historyCurrency() ? m_currencies.find(*m_choices.historyCurrency()) : nullptr;
    // A currency that cannot be found and one with an empty history both lead to the empty state.
    const bool shown = selected && !selected->rateHistory.empty();
    m_empty->setVisible(!shown);
    m_scroll->setVisible(shown);
    if (shown) {
        const auto &history = selected->rateHistory;
        // The history is stored oldest first, so it is walked backwards: from 3.70, 3.75 the row
        // for 3.75 comes first and is marked as current, then the one for 3.70.
        for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
            const bool current = entry == history.rbegin();
            auto *row = new QWidget(m_list);
            row->setObjectName(current ? QStringLiteral("historyCurrentRow") : QStringLiteral("historyRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(4, 10, 4, 10);
            line->setSpacing(10);
            auto *icon = new VIcon(VIcons::sync, 18, current ? AppColors::accent : AppColors::muted, row);
            line->addWidget(icon);
            auto *rate = new VText(CurrencyTexts::rate(entry->rate),
                                   AppTextStyle::fromMetrics(current ? AppTypeScale::titleMedium : AppTypeScale::bodyMedium,
                                                             current ? AppColors::accent : AppColors::muted),
                                   row);
            rate->setObjectName(QStringLiteral("historyRate"));
            line->addWidget(rate);
            if (current) {
                auto *badge = new VStatusBadge(ResponsiveContext::localized(this, u"Current"_qs, u"حالي"_qs),
                                               VBadgeStatus::completed, VBadgeVariant::ok, row);
                line->addWidget(badge);
            }
            line->addStretch(1);
            auto *date = new VText(Formatters::date(entry->date), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}),
                                   row);
            date->setThemedColor(AppColors::muted, AppColors::darkInk2);
            line->addWidget(date);
            m_listLayout->addWidget(row);
            m_rows << row;
            // Dividers stand between rows and not after the last one. They are added to m_rows
            // too, so three rates give five widgets: row, divider, row, divider, row.
            if (entry + 1 != history.rend()) {
                auto *divider = new QFrame(m_list);
                divider->setFrameShape(QFrame::HLine);
                divider->setObjectName(QStringLiteral("historyDivider"));
                m_listLayout->addWidget(divider);
                m_rows << divider;
            }
        }
        // Takes up the spare height so that a short history stays at the top.
        m_listLayout->addStretch(1);
    }
    // Must be reached on every path past the guard: a return added above without this reset would
    // stop all later refreshes.
    m_rendering = false;
}
