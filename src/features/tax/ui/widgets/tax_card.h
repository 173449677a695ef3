#pragma once

#include "features/tax/data/tax_repository.h"
#include "shared/widgets/v_card.h"

#include <functional>

class QCheckBox;
class VButton;
class VText;

// One tax configuration: its rate on a tile, its name (struck through while switched off) with
// the default's badge, its type and description, the active switch and, for an active one that
// is not the default, "Set Default". A tap opens it for editing.
class TaxCard : public VCard
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const TaxConfig &)> edit;
        std::function<void(const TaxConfig &)> toggleActive;
        std::function<void(const TaxConfig &)> setDefault;
    };

    TaxCard(const TaxConfig &tax, Actions actions, QWidget *parent = nullptr);

    VText *rateText() const { return m_rate; }
    VText *nameText() const { return m_name; }
    QCheckBox *activeSwitch() const { return m_active; }
    VButton *setDefaultButton() const { return m_setDefault; }
    QWidget *defaultBadge() const { return m_badge; }

private:
    VText *m_rate = nullptr;
    VText *m_name = nullptr;
    QCheckBox *m_active = nullptr;
    VButton *m_setDefault = nullptr;
    QWidget *m_badge = nullptr;
};
