/*
 * Assembles the card for one role from a snapshot: the role, its user count and the callbacks are
 * handed in once, and the content is built entirely in the constructor. A changed role or count
 * therefore needs a new card. Taps on the card and on its delete button go out through the
 * callbacks, and the card itself changes no data.
 */
#include "features/users/ui/widgets/role_card.h"

#include "core/theme/app_theme.h"
#include "features/users/ui/widgets/permission_chips.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The counts fill %1 and %2 in that order, so both translations must keep users as %1 and
// permissions as %2.
QString RoleCard::countLine(int users, int permissions, bool rightToLeft)
{
    return rightToLeft ? QStringLiteral("%1 مستخدمون - %2 صلاحيات").arg(users).arg(permissions)
                       : QStringLiteral("%1 users - %2 permissions").arg(users).arg(permissions);
}

RoleCard::RoleCard(const UserRole &role, int userCount, Actions actions, QWidget *parent)
    : VCard(nullptr, parent), m_role(role), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("roleCard:") + role.id);
    // Direction comes from the parent when there is one, and is read once for the padding and the
    // count line.
    const bool rtl = ResponsiveContext::isRtl(parent ? parent : this);
    // The wider side at the start, by the icon: margins do not mirror by themselves.
    setPadding(rtl ? QMargins(10, 12, 14, 12) : QMargins(14, 12, 10, 12));

    // Collects the whole content and is handed to the card by setChild() at the end.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The system role differs from the others in both tone and icon.
    auto *tile = new VIconTile(40, 20, role.isSystem ? VIconTileTone::warnSoft : VIconTileTone::accentSoft, body);
    tile->setDsIcon(role.isSystem ? VIcons::settings : VIcons::shield);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *name = new VText(role.name, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), body);
    name->setObjectName(QStringLiteral("roleName"));
    name->setMaxLines(1);
    // The badge follows the name; the name gives way (with an ellipsis) only when both do not fit.
    nameRow->addWidget(name);
    if (role.isSystem) {
        auto *badge = new VStatusBadge(ResponsiveContext::localized(parent, u"System"_qs, u"نظام"_qs),
                                       VBadgeStatus::pending, VBadgeVariant::warn, body);
        badge->setObjectName(QStringLiteral("roleSystemBadge"));
        nameRow->addWidget(badge);
    }
    // Takes up the spare width, so the badge stays next to the name and is not pushed to the far
    // end.
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    auto *counts = new VText(countLine(userCount, int(role.permissions.size()), rtl),
                             AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
    counts->setObjectName(QStringLiteral("roleCountLine"));
    texts->addWidget(counts);
    row->addLayout(texts, 1);

    // Left out entirely, not disabled, when deletion is not allowed: a normal role with 0 users
    // gets the button, one with 1 user does not.
    if (canDelete(role, userCount)) {
        auto *remove = new VIconButton(VIcons::trash, ResponsiveContext::localized(parent, u"Delete"_qs, u"حذف"_qs),
                                       VButtonVariant::ghost, body);
        remove->setObjectName(QStringLiteral("roleDeleteButton"));
        remove->setColor(AppColors::danger);
        // The callback and the role are copied to locals first, so they stay valid even if the
        // call leads to this card being deleted. An empty callback is skipped, as calling an empty
        // std::function throws.
        remove->setOnPressed([this] {
            const Actions copy = m_actions;
            const UserRole target = m_role;
            if (copy.remove)
                copy.remove(target);
        });
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    column->addLayout(row);
    // A role without modules gets no chips widget, which would otherwise still cost the column's
    // spacing of 10.
    if (!role.permissions.empty())
        column->addWidget(new PermissionChips(role.permissions, body));

    setChild(body);
    // Copies first for the same reason as the delete handler.
    setOnTap([this] {
        const Actions copy = m_actions;
        const UserRole target = m_role;
        if (copy.open)
            copy.open(target);
    });
}
