/*
 * Shows the repository's roles as a column of cards that is rebuilt whole on every refresh. The
 * constructor stacks two pages, the empty state and the scroll area, and fills them once directly;
 * later refreshes come from the repository's signal. The scroll area's content widget owns the
 * cards, so replacing that widget is what discards the old ones.
 */
#include "features/users/ui/widgets/roles_tab.h"

#include "core/auth/user_repository.h"
#include "features/users/ui/users_screen.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"

#include <QStackedLayout>
#include <QVBoxLayout>

RolesTab::RolesTab(UserRepository &repository, RoleCard::Actions actions, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_actions(std::move(actions)), m_stack(new QStackedLayout(this)),
      m_empty(new VEmptyState(QString(), this)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("rolesTab"));
    m_empty->setObjectName(QStringLiteral("rolesEmpty"));
    m_empty->setTitle(ResponsiveContext::localized(this, u"No roles found"_qs, u"لا توجد أدوار"_qs));
    m_empty->setDsIcon(VIcons::shield);
    m_empty->setTone(VEmptyTone::neutral);
    m_scroll->setObjectName(QStringLiteral("rolesList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);
    // Queued, as a card's own delete button can change the roles.
    connect(&m_repository, &UserRepository::changed, this, &RolesTab::refresh, Qt::QueuedConnection);
    refresh();
}

QList<RoleCard *> RolesTab::cards() const
{
    // There is no content widget while the role list is empty, since refresh() takes it out.
    if (!m_scroll->widget())
        return {};
    return m_scroll->widget()->findChildren<RoleCard *>(Qt::FindDirectChildrenOnly);
}

void RolesTab::refresh()
{
    const std::vector<UserRole> &roles = m_repository.state().roles;
    if (roles.empty()) {
        // takeWidget() gives ownership back to the caller, so the old content is deleted here. On
        // a first refresh with no roles it returns null, and deleting null does nothing.
        delete m_scroll->takeWidget();
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // Counted once for all cards; a role that no user has is missing from the hash and shows 0.
    const QHash<QString, int> counts = UsersScreen::userCountByRole(m_repository.state().users);
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(side, 12, side, bottomMargin);
    column->setSpacing(8);
    // In place before the cards are made, so they read the screen's direction.
    m_scroll->setWidget(content); // deletes the cards shown before
    for (const UserRole &role : roles)
        column->addWidget(new RoleCard(role, counts.value(role.id, 0), m_actions, content));
    // Takes the height left over, so a few cards stay at the top instead of spreading out.
    column->addStretch(1);
    m_stack->setCurrentWidget(m_scroll);
}
