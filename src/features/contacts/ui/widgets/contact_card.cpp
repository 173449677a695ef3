/*
 * Lays out a contact as a tappable card with avatar, name, optional phone, role badges and
 * balance, which can be swiped aside to ask for deletion. The visible surface is a child card
 * whose mouse events pass through eventFilter first. A press records the start, moves beyond a
 * small slack slide the surface, and the release either reports a deletion or leaves the event to
 * the card as a tap. paintEvent draws the background that the slide uncovers.
 */
#include "features/contacts/ui/widgets/contact_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/contacts/ui/widgets/contact_avatar.h"
#include "features/contacts/ui/widgets/contact_role_badge.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int avatarEdge = 40;
} // namespace

ContactCard::ContactCard(Contact contact, std::function<void(const Contact &)> onTap,
                         std::function<void(const Contact &)> onDelete, QWidget *parent)
    : QWidget(parent), m_contact(std::move(contact)), m_onTap(std::move(onTap)), m_onDelete(std::move(onDelete)),
      m_card(new VCard(nullptr, this))
{
    setObjectName(QStringLiteral("contactCard:") + m_contact.id);
    // The direction is read once, from the parent, and settles the phone's alignment as well as
    // the side the card swipes to.
    m_rtl = ResponsiveContext::isRtl(parent);
    const AppTheme &theme = AppTheme::of(parent ? parent : this);

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_avatar = new ContactAvatar(m_contact.name, avatarEdge, body);
    m_avatar->setObjectName(QStringLiteral("contactAvatar"));
    row->addWidget(m_avatar, 0, Qt::AlignTop);

    auto *who = new QVBoxLayout;
    who->setSpacing(4);
    m_name = new VText(m_contact.name, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), body);
    m_name->setObjectName(QStringLiteral("contactName"));
    m_name->setMaxLines(1);
    m_name->setOverflow(Qt::ElideRight);
    who->addWidget(m_name);
    // A missing phone and an empty one both leave the row out, so no blank line remains.
    if (m_contact.phone && !m_contact.phone->isEmpty()) {
        m_phone = new VText(*m_contact.phone, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), body);
        m_phone->setObjectName(QStringLiteral("contactPhone"));
        m_phone->setThemedColor(theme.colorScheme.onSurfaceVariant, theme.colorScheme.onSurfaceVariant);
        m_phone->setMaxLines(1);
        m_phone->setOverflow(Qt::ElideRight);
        // A number reads left to right in Arabic too.
        m_phone->setLayoutDirection(Qt::LeftToRight);
        // The label's own direction is forced left to right, so the side is chosen from the card's
        // direction; AlignAbsolute stops Qt from mirroring it.
        m_phone->setAlignment(Qt::AlignAbsolute | (m_rtl ? Qt::AlignRight : Qt::AlignLeft));
        who->addWidget(m_phone);
    }
    const QList<ContactRoleBadge::Role> roles = ContactRoleBadge::rolesOf(m_contact);
    if (!roles.isEmpty()) {
        auto *badges = new QWidget(body);
        badges->setObjectName(QStringLiteral("contactBadges"));
        auto *wrap = new VWrapLayout(badges, 6, 4);
        wrap->setContentsMargins(0, 2, 0, 0);
        for (const ContactRoleBadge::Role role : roles)
            wrap->addWidget(new ContactRoleBadge(role, badges));
        who->addWidget(badges);
    }
    row->addLayout(who, 1);

    m_balance = new VText(Formatters::amount(m_contact.balance),
                          AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), body);
    m_balance->setObjectName(QStringLiteral("contactBalance"));
    const QColor amountColor = balanceColor(m_contact.balance, parent ? parent : this);
    m_balance->setThemedColor(amountColor, amountColor);
    m_balance->setMaxLines(1);
    m_balance->setLayoutDirection(Qt::LeftToRight);
    // The amount keeps its own width, and a long name is shortened instead.
    m_balance->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_balance, 0, Qt::AlignVCenter);

    m_card->setObjectName(QStringLiteral("contactCardSurface"));
    m_card->setPadding(QMargins(14, 12, 14, 12));
    m_card->setChild(body);
    m_card->setOnTap([this] {
        if (m_onTap)
            m_onTap(m_contact);
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    m_card->installEventFilter(this);
}

// Coloured by sign alone, whatever the contact's role; exactly 0 gets the muted text colour.
QColor ContactCard::balanceColor(double balance, const QWidget *view)
{
    const AppColorScheme &colors = AppTheme::of(view).colorScheme;
    if (balance > 0)
        return positiveBalance;
    if (balance < 0)
        return colors.error;
    return colors.onSurfaceVariant;
}

// Returning false lets the card handle the event itself, and returning true keeps it from the
// card. Presses and small moves go through, so ordinary taps still work.
bool ContactCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_card)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        // Global coordinates are used because the card moves under the pointer during a swipe,
        // which would shift positions measured within it.
        if (press->button() == Qt::LeftButton)
            m_pressX = press->globalPosition().x();
        m_swiping = false;
        return false;
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (!m_pressX || !(move->buttons() & Qt::LeftButton))
            return false;
        const qreal travelled = move->globalPosition().x() - *m_pressX;
        // Positive means towards the side the card may slide to. Left to right, a drag from x 300
        // to 250 travels -50 and gives 50; right to left, the same drag gives -50 and starts no
        // swipe.
        const int towardsStart = int(m_rtl ? travelled : -travelled);
        // A few pixels of slack, so a shaky tap stays a tap.
        if (!m_swiping && towardsStart > 8)
            m_swiping = true;
        if (!m_swiping)
            return false;
        // Once begun, a swipe can be dragged back, but never past the resting place or further
        // than the card's width.
        slideTo(std::clamp(towardsStart, 0, width()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        m_pressX.reset();
        if (!m_swiping)
            return false;
        m_swiping = false;
        // Read before slideTo(0), which resets the distance it compares. The card returns to its
        // place whether or not deletion is asked for.
        const bool farEnough = m_swipe >= swipeThreshold;
        slideTo(0);
        if (farEnough && m_onDelete)
            m_onDelete(m_contact);
        return true; // a swipe is not a tap
    }
    default:
        return false;
    }
}

// Takes a distance of 0 or more and turns it into a move right or left by direction. The stored
// value also tells paintEvent whether anything is uncovered.
void ContactCard::slideTo(int distance)
{
    m_swipe = distance;
    m_card->move(m_rtl ? distance : -distance, m_card->y());
    update();
}

void ContactCard::paintEvent(QPaintEvent *)
{
    if (m_swipe <= 0)
        return;
    // What the slide uncovers: a light tint of the error colour with a bin at the end.
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withOpacity(colors.error, 0.15));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    const int edge = 22;
    // The bin sits 20 pixels in from the uncovered edge: at a width of 360 its x is 318 left to
    // right, and 20 right to left.
    const int x = m_rtl ? 20 : width() - 20 - edge;
    VIcons::paint(p, VIcons::trash, QRectF(x, (height() - edge) / 2.0, edge, edge), colors.error);
}
