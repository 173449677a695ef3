/*
 * Keeps a combo box in step with a shared list of cost centres and reports the user's choice
 * through a callback. The chosen id lives in m_id, apart from what the box displays, so refilling
 * the box or failing to find the id changes only the display. The constructor and the list's
 * changed signal both lead to refill, which rebuilds the rows and ends in showCurrent.
 */
#include "features/vouchers/ui/widgets/cost_center_dropdown.h"

#include "core/theme/app_theme.h"
#include "features/vouchers/providers/cost_center_list.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

CostCenterDropdown::CostCenterDropdown(ActiveCostCenterList &list, std::function<void(std::optional<QString>)> picked,
                                       QWidget *parent)
    : QWidget(parent), m_list(list), m_picked(std::move(picked))
{
    setObjectName(QStringLiteral("costCenterDropdown"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QHBoxLayout;
    caption->setSpacing(6);
    const QColor muted = AppTheme::of(this).mode.text2;
    caption->addWidget(new VIcon(VIcons::chart, 14, muted, this));
    caption->addWidget(new VText(ResponsiveContext::localized(this, u"Cost Center"_qs, u"مركز تكلفة"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::labelSmall, muted), this),
                       1);
    column->addLayout(caption);
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("costCenterBox"));
    m_box->setMinimumHeight(40);
    column->addWidget(m_box);
    // QComboBox emits activated only for a choice made by the user, so the setCurrentIndex in
    // showCurrent never reaches m_picked.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_box->itemData(index);
        m_id = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
        if (m_picked)
            m_picked(m_id);
    });
    connect(&m_list, &ActiveCostCenterList::changed, this, &CostCenterDropdown::refill);
    refill();
}

void CostCenterDropdown::setCostCenterId(const std::optional<QString> &id)
{
    m_id = id;
    showCurrent();
}

void CostCenterDropdown::refill()
{
    const ActiveCostCenterList::State &state = m_list.state();
    // m_id is left alone here, so the choice reappears once a later change brings rows back.
    if (state.loading || state.error || state.rows.empty()) {
        m_box->clear();
        hide();
        return;
    }
    const bool rtl = ResponsiveContext::isRtl(this);
    m_box->clear();
    // Row 0 gets no user data, which is how the activated handler tells "---" from a real id; the
    // colour set below sits under another role.
    m_box->addItem(u"---"_qs);
    m_box->setItemData(0, AppTheme::of(this).mode.text2, Qt::ForegroundRole);
    for (const CostCenter &centre : state.rows) {
        const QString name = rtl && centre.nameAr && !centre.nameAr->isEmpty() ? *centre.nameAr : centre.name;
        m_box->addItem(centre.code + u" - "_qs + name, centre.id);
    }
    showCurrent();
    show();
}

void CostCenterDropdown::showCurrent()
{
    if (m_box->count() == 0)
        return;
    // findData gives -1 for an id that is not listed, which falls back to row 0.
    const int index = m_id ? m_box->findData(*m_id) : 0;
    m_box->setCurrentIndex(index < 0 ? 0 : index);
}
