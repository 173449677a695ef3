#pragma once

#include "features/currency/data/currency_repository.h"
#include "shared/widgets/v_card.h"

#include <functional>

class VIconButton;
class VText;

// One currency of the list: its symbol on a tile (amber for the base), its code and name, and
// what one unit is worth in the base, or the base's badge. A currency that is not the base offers
// a new rate and its deletion; a tap opens it for editing.
class CurrencyCard : public VCard
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const CurrencyItem &)> edit;
        std::function<void(const CurrencyItem &)> updateRate;
        std::function<void(const CurrencyItem &)> remove;
    };

    // `baseCode` names the base currency the rate is in; none while there is no base.
    CurrencyCard(const CurrencyItem &currency, const std::optional<QString> &baseCode, Actions actions,
                 QWidget *parent = nullptr);

    // "1 USD = 3.75 SAR"; without a base, "1 USD = 3.75".
    static QString rateLine(const CurrencyItem &currency, const std::optional<QString> &baseCode);

    VText *rateText() const { return m_rate; }
    VIconButton *rateButton() const { return m_rateButton; }
    VIconButton *deleteButton() const { return m_deleteButton; }

private:
    VText *m_rate = nullptr;
    VIconButton *m_rateButton = nullptr;
    VIconButton *m_deleteButton = nullptr;
};
