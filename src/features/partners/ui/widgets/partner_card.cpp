/*
 * Builds the card for one partner and routes taps and menu picks to the handlers its owner passed
 * in. The constructor lays the content out once from the given partner; the class has no setter
 * for it, so changed data needs a new card. The tap on the card and the picks from the menu both
 * end in choose, which maps a text value to a handler. openMenu just shows the menu, which is
 * filled during construction.
 */
#include "features/partners/ui/widgets/partner_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_amount_text.h"
#include "shared/widgets/v_form_fields.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The colour is baked into the pixmap, so a glyph keeps it until the pixmap is set again. The
// parent owns the label.
QLabel *glyph(VIconData icon, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(VIcon::toIcon(icon, color).pixmap(16, 16));
    return label;
}

} // namespace

PartnerCard::PartnerCard(const PartnerModel &partner, Actions actions, QWidget *parent)
    : VCard(nullptr, parent), m_partner(partner), m_actions(std::move(actions)),
      m_menuButton(new VIconButton(VIcons::menu, QString(), VButtonVariant::ghost)), m_menu(new QMenu(this))
{
    setObjectName(u"partnerCard:"_qs + partner.id);
    const bool rtl = ResponsiveContext::isRtl(parent ? parent : this);
    // QMargins takes left, top, right, bottom and does not mirror itself, so the sides are swapped
    // by hand: 14 falls on the side of the initial, 8 on the side of the menu button.
    setPadding(rtl ? QMargins(8, 12, 14, 12) : QMargins(14, 12, 8, 12));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    const QColor muted = AppTheme::of(this).mode.text2;
    const bool active = partner.status == PartnerStatus::active;

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    const QString shownName = partner.displayName(rtl);
    // A partner with no name to show gets "?"; otherwise the first character is raised to upper
    // case, so "delta" gives "D".
    auto *initial = new VText(shownName.isEmpty() ? u"?"_qs : shownName.left(1).toUpper(),
                              AppTextStyle::sans(18, 700, AppColors::accent), body);
    initial->setObjectName(QStringLiteral("partnerInitial"));
    initial->setAlignment(Qt::AlignCenter);
    initial->setThemedColor(AppColors::accent, AppColors::accentBright);
    initial->setFixedSize(44, 44);
    // The radius is half of the fixed 44 px size, which turns the square into a circle; the two
    // numbers have to change together.
    initial->setStyleSheet(u"background: %1; border-radius: 22px;"_qs.arg(
        AppColors::pick(AppTheme::brightnessOf(this), AppColors::accentSoft, AppColors::accentSoftDark).name()));
    row->addWidget(initial, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *name = new VText(shownName, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), body);
    name->setObjectName(QStringLiteral("partnerName"));
    name->setMaxLines(1);
    nameRow->addWidget(name);
    if (!active) {
        auto *badge =
            new VStatusBadge(tr(u"Inactive"_qs, u"غير نشط"_qs), VBadgeStatus::failed, VBadgeVariant::danger, body);
        badge->setObjectName(QStringLiteral("partnerInactiveBadge"));
        nameRow->addWidget(badge);
    }
    // The stretch takes the spare width, so the badge stays beside the name.
    nameRow->addStretch(1);
    column->addLayout(nameRow);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(6);
    figures->addWidget(glyph(VIcons::cash, muted, body));
    auto *amount = new VAmountText(partner.contributionAmount, body);
    amount->setObjectName(QStringLiteral("partnerAmount"));
    figures->addWidget(amount);
    figures->addSpacing(12);
    figures->addWidget(glyph(VIcons::chart, muted, body));
    // One decimal is shown, so 33.333 reads as "33.3%"; the model keeps the full figure.
    auto *share = new VText(QString::number(partner.contributionPercentage, 'f', 1) + u'%',
                            AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), body);
    share->setObjectName(QStringLiteral("partnerShare"));
    figures->addWidget(share);
    figures->addStretch(1);
    column->addLayout(figures);

    auto *joined = new VText(tr(u"Joined"_qs, u"انضم"_qs) + u": "_qs + Formatters::date(partner.joinDate),
                             AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
    joined->setObjectName(QStringLiteral("partnerJoined"));
    column->addWidget(joined);
    row->addLayout(column, 1);

    // The toggle entry is named after what it will do, not after the present state: an active
    // partner gets "Deactivate".
    VFormFields::fillRecordMenu(m_menu, active ? tr(u"Deactivate"_qs, u"تعطيل"_qs) : tr(u"Activate"_qs, u"تفعيل"_qs),
                                active, [this](const QString &value) { choose(value); });
    m_menu->setObjectName(QStringLiteral("partnerMenu"));

    // The button was created in the initializer list without a parent, before body existed; from
    // here on body owns it.
    m_menuButton->setParent(body);
    m_menuButton->setObjectName(QStringLiteral("partnerMenuButton"));
    m_menuButton->setOnPressed([this] { openMenu(); });
    row->addWidget(m_menuButton, 0, Qt::AlignTop);

    setChild(body);
    setOnTap([this] { choose(QStringLiteral("edit")); });
}

void PartnerCard::openMenu()
{
    VFormFields::popupUnder(m_menu, m_menuButton);
}

// An unknown value, or one whose handler was left empty, does nothing. Each branch tests its
// std::function first, because calling an empty one throws std::bad_function_call.
void PartnerCard::choose(const QString &value)
{
    // What an action does rebuilds the list, this card with it: work on copies.
    const Actions actions = m_actions;
    // The handlers take the partner or its id by reference, so passing m_partner itself would
    // leave them with a dangling reference once the card is deleted.
    const PartnerModel partner = m_partner;
    if (value == u"edit" && actions.edit)
        actions.edit(partner);
    else if (value == u"toggle" && actions.toggle)
        actions.toggle(partner.id);
    else if (value == u"delete" && actions.remove)
        actions.remove(partner);
}
