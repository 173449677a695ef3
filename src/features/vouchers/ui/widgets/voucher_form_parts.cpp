/*
 * Builds the shared pieces of voucher forms: two functions that return ready-made heading widgets,
 * a row of chips for choosing the paying or receiving account, and a field that shows a picked
 * name. VoucherSourceChips starts with progress bars; load reads the accounts, setHolders replaces
 * the bars with chips, and each change of choice passes through setChosen and refresh, which bring
 * the chips and the line below in step. VoucherPickField only reports taps and clears, and its
 * owner answers by calling setValue. Object names are built from the given prefix, so changing a
 * suffix breaks lookups by name.
 */
#include "features/vouchers/ui/widgets/voucher_form_parts.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// A box tinted in the voucher's colour, its corners rounded.
class TintedBox : public QWidget
{
public:
    TintedBox(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::withOpacity(m_colour, 0.35), 1));
        painter.setBrush(AppColors::withOpacity(m_colour, 0.10));
        // The half-pixel inset keeps the one-pixel outline sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor m_colour;
};

// The key ends up in the chip's object name, such as "<prefix>Source:bank", so it is an identifier
// and not a text to translate.
QString sourceKey(QuickVoucherSource source)
{
    switch (source) {
    case QuickVoucherSource::cash:
        return u"cash"_qs;
    case QuickVoucherSource::bank:
        return u"bank"_qs;
    case QuickVoucherSource::pettyCash:
        return u"pettyCash"_qs;
    }
    return {};
}

VIconData sourceIcon(QuickVoucherSource source)
{
    switch (source) {
    case QuickVoucherSource::cash:
        return VIcons::cash;
    case QuickVoucherSource::bank:
        return VIcons::bank;
    case QuickVoucherSource::pettyCash:
        return VIcons::invoice;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new source is not handled.
    return VIcons::cash;
}

// Returns a reference into the accounts passed in, so the result must not be kept longer than they
// are. An empty optional means that the role has no holder.
const std::optional<Account> &holderOf(const QuickVoucherAccounts &accounts, QuickVoucherSource source)
{
    switch (source) {
    case QuickVoucherSource::cash:
        return accounts.cash;
    case QuickVoucherSource::bank:
        return accounts.bank;
    case QuickVoucherSource::pettyCash:
        return accounts.pettyCash;
    }
    return accounts.cash;
}
} // namespace

QWidget *buildVoucherTypeHeader(QWidget *parent, const QString &prefix, QColor colour, const QIcon &icon,
                                const QString &title, const QString &description, const QString &type)
{
    auto *box = new TintedBox(colour, parent);
    box->setObjectName(prefix + u"Header"_qs);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *glyph = new QLabel(box);
    // The icon is turned into a fixed pixmap here, so a later change of theme does not recolour
    // it.
    glyph->setPixmap(icon.pixmap(28, 28));
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleText = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, colour), box);
    titleText->setObjectName(prefix + u"HeaderTitle"_qs);
    texts->addWidget(titleText);
    auto *descriptionText =
        new VText(description, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), box);
    descriptionText->setObjectName(prefix + u"HeaderDescription"_qs);
    texts->addWidget(descriptionText);
    // The stretch gives the texts all the spare width, which pushes the badge to the end of the
    // row.
    row->addLayout(texts, 1);
    auto *badge = new QLabel(type, box);
    badge->setObjectName(prefix + u"TypeBadge"_qs);
    // Plain text keeps Qt from reading the label as rich text if it happens to contain markup.
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    // name() gives the colour as #rrggbb without its alpha, so a translucent colour still makes a
    // solid badge. QColor(34, 197, 94) becomes #22c55e.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 6px; padding: 3px 10px;"
                                        " font-weight: 700; }")
                             .arg(colour.name()));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return box;
}

QWidget *buildVoucherSectionLabel(QWidget *parent, const QString &prefix, const QString &key, const QString &title,
                                  const QIcon &icon)
{
    auto *label = new QWidget(parent);
    label->setObjectName(prefix + u"Section:"_qs + key);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto *glyph = new QLabel(label);
    glyph->setPixmap(icon.pixmap(18, 18));
    row->addWidget(glyph);
    row->addWidget(new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), label), 1);
    return label;
}

VoucherAccountChoice VoucherAccountChoice::of(const QWidget *context, const Account &account)
{
    const bool rtl = ResponsiveContext::isRtl(context);
    // A missing or empty Arabic name falls back to the main one. The name is copied at this
    // moment, so a later change of layout direction does not alter an existing choice.
    const QString name = rtl && account.nameAr && !account.nameAr->isEmpty() ? *account.nameAr : account.name;
    return {account.id, name, account.code};
}

VoucherSourceChips::VoucherSourceChips(std::vector<Chip> offered, const QString &prefix, QWidget *parent)
    : QWidget(parent), m_kinds(std::move(offered)), m_prefix(prefix)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_box = new QWidget(this);
    m_box->setObjectName(prefix + u"Sources"_qs);
    m_chips = new VWrapLayout(m_box, 8, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    // One bar per offered kind, before it is known which of them have a holder, so fewer chips
    // than bars may follow.
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        auto *loading = new QProgressBar(m_box);
        loading->setObjectName(prefix + u"SourceLoading"_qs);
        // An equal minimum and maximum make Qt show a busy indicator instead of a percentage.
        loading->setRange(0, 0);
        loading->setTextVisible(false);
        loading->setFixedSize(80, 3);
        m_chips->addWidget(loading);
        m_loading.push_back(loading);
    }
    column->addWidget(m_box);
    m_line = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), this);
    m_line->setObjectName(prefix + u"SourceLine"_qs);
    m_line->hide();
    column->addWidget(m_line);
}

// Runs across a suspension, and the repository is held by reference, so it must stay alive until
// the read has finished.
QCoro::Task<void> VoucherSourceChips::load(AccountRepository &accounts)
{
    // The form may be closed while the read is pending. The guarded pointer turns null when this
    // widget is destroyed, and it has to be checked before any member is touched after the
    // co_await.
    QPointer<VoucherSourceChips> self(this);
    std::optional<QuickVoucherAccounts> holders;
    try {
        auto read = readQuickVoucherAccounts(accounts);
        holders = co_await read;
    } catch (...) {
        // No chip is offered; the user is not bothered with it.
    }
    if (!self)
        co_return;
    setHolders(holders);
    // Checked after the wait, so a choice set while the accounts were being read is kept. This
    // default does not emit chosenChanged; listeners learn of it through loaded().
    if (!m_chosen && holders && holders->cash)
        setChosen(VoucherAccountChoice::of(this, *holders->cash));
    emit loaded();
}

// Can be called repeatedly: it removes the bars and the earlier chips, then builds new ones, and
// leaves the current choice alone. The chips are deleted at once, so it must not be called from a
// chosenChanged listener, where the tapped chip is still delivering its click.
void VoucherSourceChips::setHolders(const std::optional<QuickVoucherAccounts> &holders)
{
    for (QWidget *loading : m_loading)
        delete loading;
    // Emptied so that the next call does not delete the same bars again.
    m_loading.clear();
    for (Offered &offered : m_offered)
        delete offered.widget;
    m_offered.clear();
    if (holders) {
        for (const Chip &chip : m_kinds) {
            // A kind without a holder is skipped here, so the remaining chips keep the order given
            // to the constructor.
            if (const std::optional<Account> &holder = holderOf(*holders, chip.source))
                m_offered.push_back({chip, VoucherAccountChoice::of(this, *holder), nullptr});
        }
    }
    for (Offered &offered : m_offered) {
        offered.widget = new VChip(offered.account.name, false,
                                   VIcon::toIcon(sourceIcon(offered.chip.source), offered.chip.colour), m_box);
        offered.widget->setObjectName(m_prefix + u"Source:"_qs + sourceKey(offered.chip.source));
        // The handler gets its own copy, because m_offered is cleared and refilled by the next
        // setHolders and a reference into it would dangle.
        const VoucherAccountChoice account = offered.account;
        connect(offered.widget, &VChip::clicked, this, [this, account] {
            // The choice is stored before the signal, so a listener that calls chosen() sees the
            // new account. Tapping the chip already chosen emits the signal again.
            setChosen(account);
            emit chosenChanged();
        });
        m_chips->addWidget(offered.widget);
    }
    refresh();
}

// Sets the choice silently, with chosenChanged left to taps, so a form can call it without setting
// off its own handler. Passing nullopt deselects the chips and hides the line.
void VoucherSourceChips::setChosen(const std::optional<VoucherAccountChoice> &chosen)
{
    m_chosen = chosen;
    refresh();
}

void VoucherSourceChips::refresh()
{
    // Chips are matched by account id and not by role, so two roles held by one account are both
    // shown as selected.
    for (Offered &offered : m_offered)
        offered.widget->setSelected(m_chosen && m_chosen->id == offered.account.id);
    m_line->setVisible(bool(m_chosen));
    if (m_chosen)
        m_line->setText(m_chosen->code + u" - "_qs + m_chosen->name);
}

std::vector<VChip *> VoucherSourceChips::chips() const
{
    std::vector<VChip *> chips;
    for (const Offered &offered : m_offered)
        chips.push_back(offered.widget);
    return chips;
}

// Returns null while the accounts are loading and for a role that got no chip, so callers have to
// check.
VChip *VoucherSourceChips::chip(QuickVoucherSource source) const
{
    for (const Offered &offered : m_offered)
        if (offered.chip.source == source)
            return offered.widget;
    return nullptr;
}

VoucherPickField::VoucherPickField(const QString &hint, const QString &prefix, QWidget *parent)
    : VCard(nullptr, parent), m_hint(hint)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_text = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), content);
    m_text->setObjectName(prefix + u"ContactText"_qs);
    m_text->setMaxLines(1);
    m_text->setOverflow(Qt::ElideRight);
    row->addWidget(m_text, 1);
    m_clear = new VIconButton(VIcons::close, ResponsiveContext::localized(this, u"Clear"_qs, u"مسح"_qs),
                              VButtonVariant::ghost, content);
    m_clear->setObjectName(prefix + u"ContactClear"_qs);
    // Neither this press nor a tap changes what is shown; the owner has to call setValue once it
    // has dealt with the signal.
    m_clear->setOnPressed([this] { emit cleared(); });
    row->addWidget(m_clear);
    auto *arrow = new QLabel(content);
    arrow->setObjectName(prefix + u"ContactArrow"_qs);
    arrow->setPixmap(VIcon::toIcon(VIcons::chevDown, AppTheme::of(this).mode.text2).pixmap(18, 18));
    row->addWidget(arrow);
    m_arrow = arrow;
    setChild(content);
    setObjectName(prefix + u"Contact"_qs);
    setPadding(QMargins(14, 10, 10, 10));
    setOnTap([this] { emit tapped(); });
    // Puts the field in its empty state. It has to come after the text, the clear button and the
    // arrow are created, because setValue uses all three.
    setValue(std::nullopt);
}

void VoucherPickField::setValue(const std::optional<QString> &name)
{
    // Presence decides, not content: an empty string counts as a picked name and shows a blank
    // text with the clear button, while nullopt brings back the hint and the arrow.
    const bool chosen = name.has_value();
    m_text->setText(chosen ? *name : m_hint);
    m_text->setTextStyle(AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, chosen ? QColor() : AppColors::muted));
    m_clear->setVisible(chosen);
    m_arrow->setVisible(!chosen);
}
