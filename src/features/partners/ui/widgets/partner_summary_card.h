#pragma once

#include "features/partners/data/partner_summary.h"
#include "shared/widgets/v_card.h"

class VAmountText;
class VText;
class QWidget;

// The partners' capital over the list: the total, how many are active and their shares' total,
// orange with a notice while the shares do not make up the whole. Hidden, taking no space,
// while there is no partner.
class PartnerSummaryCard : public VCard
{
    Q_OBJECT

public:
    explicit PartnerSummaryCard(QWidget *parent = nullptr);

    void setSummary(const PartnerSummary &summary);
    VAmountText *capital() const { return m_capital; }
    VText *activeCount() const { return m_active; }
    VText *percentage() const { return m_percentage; }
    QWidget *notice() const { return m_notice; }

private:
    VAmountText *m_capital;
    VText *m_active;
    VText *m_percentage;
    VText *m_percentageLabel;
    QWidget *m_notice;
};
