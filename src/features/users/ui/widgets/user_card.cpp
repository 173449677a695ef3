/*
 * Lays out one user as a tappable card and passes what is chosen on it to a callback. The
 * constructor builds everything once from the user it is given, with colours and labels picked by
 * whether that user is active. The button opens the menu; a menu entry and a tap on the card both
 * end in choose(), which calls the matching action. The card changes no user itself and does not
 * follow later changes to the one it copied.
 */
#include "features/users/ui/widgets/user_card.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_form_fields.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Half the avatar's side: 24 gives a fixed square of 48 by 48, which the circle fills.
constexpr int avatarRadius = 24;

// The round initial of the user: accent while active, grey while disabled.
class Avatar : public QWidget
{
public:
    // An empty name shows "?", any other its first character in upper case, so "omar" shows "O".
    Avatar(const QString &name, bool active, QWidget *parent)
        : QWidget(parent), m_letter(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()), m_active(active)
    {
        setFixedSize(2 * avatarRadius, 2 * avatarRadius);
        setObjectName(QStringLiteral("userAvatar"));
        // A dynamic property, so the state can be read through a plain QWidget although the class
        // is local to this file.
        setProperty("active", active);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Theme and brightness are looked up at each paint rather than stored, so a repaint after
        // a theme change uses the new colours.
        const AppTheme &theme = AppTheme::of(this);
        const Brightness brightness = AppTheme::brightnessOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_active ? AppColors::pick(brightness, AppColors::accentSoft, AppColors::accentSoftDark)
                            : theme.mode.sunken);
        p.drawEllipse(rect());
        p.setPen(m_active ? AppColors::accent : AppColors::muted);
        p.setFont(AppTextStyle::sans(18, 700).font());
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    bool m_active;
};
} // namespace

UserCard::UserCard(const AppUser &user, const QString &roleName, Actions actions, QWidget *parent)
    : VCard(nullptr, parent), m_user(user), m_actions(std::move(actions)),
      m_menuButton(new VIconButton(VIcons::menu, QString(), VButtonVariant::ghost)), m_menu(new QMenu(this))
{
    // The id makes the object name differ from user to user, so one card can be found among many.
    setObjectName(QStringLiteral("userCard:") + user.id);
    // The wider side at the start, by the avatar: margins do not mirror by themselves.
    setPadding(ResponsiveContext::isRtl(parent ? parent : this) ? QMargins(8, 12, 14, 12) : QMargins(14, 12, 8, 12));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new Avatar(user.name, user.active, body), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *name = new VText(user.name, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), body);
    name->setObjectName(QStringLiteral("userName"));
    name->setMaxLines(1);
    if (!user.active)
        name->setThemedColor(AppColors::muted, AppColors::muted);
    // The badge follows the name; the name gives way (with an ellipsis) only when both do not fit.
    nameRow->addWidget(name);
    if (!user.active) {
        auto *badge =
            new VStatusBadge(tr(u"Disabled"_qs, u"معطل"_qs), VBadgeStatus::failed, VBadgeVariant::danger, body);
        badge->setObjectName(QStringLiteral("userDisabledBadge"));
        nameRow->addWidget(badge);
    }
    // Takes the spare width, so the name and badge stay together at the start of the row.
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    auto *email = new VText(user.email, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
    email->setObjectName(QStringLiteral("userEmail"));
    email->setMaxLines(1);
    column->addWidget(email);
    auto *role = new VChip(roleName, false, VIcon::toIcon(VIcons::shield, AppColors::muted), body);
    role->setObjectName(QStringLiteral("userRoleChip"));
    // Tab passes over the chip too, as it has nothing to activate.
    role->setFocusPolicy(Qt::NoFocus);
    // Only a label here: a press goes to the card.
    role->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(role);
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    // The only stretch in the row, so the texts get all the spare width and the menu button stays
    // at the far edge.
    row->addLayout(column, 1);

    // The label and the flag are fixed here from the user's state; nothing in the card updates
    // them afterwards.
    VFormFields::fillRecordMenu(m_menu, user.active ? tr(u"Disable"_qs, u"تعطيل"_qs) : tr(u"Enable"_qs, u"تفعيل"_qs),
                                user.active, [this](const QString &value) { choose(value); });
    m_menu->setObjectName(QStringLiteral("userMenu"));

    // The button was made in the initializer list, before there was a body to be its parent.
    m_menuButton->setParent(body);
    m_menuButton->setObjectName(QStringLiteral("userMenuButton"));
    m_menuButton->setOnPressed([this] { openMenu(); });
    row->addWidget(m_menuButton, 0, Qt::AlignTop);

    setChild(body);
    // A tap takes the same branch of choose() as the value "edit" does from the menu.
    setOnTap([this] { choose(QStringLiteral("edit")); });
}

void UserCard::openMenu()
{
    // Under the button, towards the inside of the card.
    VFormFields::popupUnder(m_menu, m_menuButton);
}

void UserCard::choose(const QString &value)
{
    // The card may be rebuilt by what the action does, so it works on copies.
    const Actions actions = m_actions;
    // The callbacks take the user or its id by reference; the local copy keeps that reference
    // valid until the callback returns, even if the card is deleted meanwhile.
    const AppUser user = m_user;
    // Edit hands over the whole user, the other two only the id. An action that was not set, or a
    // value not listed here, does nothing.
    if (value == u"edit") {
        if (actions.edit)
            actions.edit(user);
    } else if (value == u"toggle") {
        if (actions.toggle)
            actions.toggle(user.id);
    } else if (value == u"delete") {
        if (actions.remove)
            actions.remove(user.id);
    }
}
