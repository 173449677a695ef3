#pragma once

#include "features/partners/data/partner_model.h"
#include "shared/widgets/v_card.h"

#include <functional>

class QMenu;
class VIconButton;

// One partner: the initial in a circle, the name (with a badge while inactive), the capital and
// share, the join date, and a menu to edit, deactivate or activate, and delete. A tap edits.
class PartnerCard : public VCard
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const PartnerModel &)> edit;
        std::function<void(const QString &id)> toggle;
        std::function<void(const PartnerModel &)> remove;
    };

    PartnerCard(const PartnerModel &partner, Actions actions, QWidget *parent = nullptr);

    const PartnerModel &partner() const { return m_partner; }
    QMenu *menu() const { return m_menu; }
    VIconButton *menuButton() const { return m_menuButton; }

private:
    void choose(const QString &value);
    void openMenu();

    PartnerModel m_partner;
    Actions m_actions;
    VIconButton *m_menuButton;
    QMenu *m_menu;
};
