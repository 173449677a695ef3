/*
 * Lays out one statement entry as a row of tile, texts, figures and chevron, and opens the
 * document behind it on a click. The constructor builds the child widgets with empty texts;
 * refresh() then derives their texts, colours and icons from m_entry, the layout direction and the
 * theme, and runs again from setEntry() and changeEvent(). The static helpers work out side,
 * label, colours and invoice number from their arguments alone. A click goes through
 * mouseReleaseEvent() to open(), a coroutine that may look up a purchase invoice in the database
 * before it pushes a route.
 */
#include "features/contacts/ui/widgets/statement_entry_card.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
constexpr int tileEdge = 40;

// The square in front of the row, in the side's colour.
class SideTile : public QWidget
{
public:
    explicit SideTile(QWidget *parent) : QWidget(parent), m_icon(new VIcon(VIcons::invoice, 20, this))
    {
        setFixedSize(tileEdge, tileEdge);
        // The tile has no layout, so the icon is centred by hand: (40 - 20) / 2 leaves 10 pixels
        // on each side. The 20 has to match the size the icon is built with.
        m_icon->move((tileEdge - 20) / 2, (tileEdge - 20) / 2);
    }
    // The icon is a child with its own colour, but the square behind it is drawn from m_debit in
    // paintEvent(), hence the update().
    void setSide(bool debit)
    {
        m_debit = debit;
        m_icon->setIcon(debit ? VIcons::invoice : VIcons::cash);
        m_icon->setColor(debit ? StatementEntryCard::debitInk : StatementEntryCard::creditInk);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // At 12 percent opacity the card's background shows through, so the square adapts to the
        // light or dark theme.
        painter.setBrush(
            AppColors::withOpacity(m_debit ? StatementEntryCard::debitTile : StatementEntryCard::creditTile, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    VIcon *m_icon;
    bool m_debit = true;
};

// Voucher types are compared in upper case, so "pos_rv" and "POS_RV" get the same label, badge and
// route.
QString upper(const QString &type)
{
    return type.toUpper();
}
} // namespace

StatementEntryCard::StatementEntryCard(AppScope &scope, StatementEntry entry, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("statementEntryCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    auto *tile = new SideTile(this);
    tile->setObjectName(QStringLiteral("statementEntryTile"));
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    m_title = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), this);
    m_title->setObjectName(QStringLiteral("statementEntryTitle"));
    m_title->setMaxLines(1);
    first->addWidget(m_title, 0);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("statementEntryBadge"));
    // The voucher type is shown as it comes; without this QLabel would guess the format and could
    // render it as markup.
    m_badge->setTextFormat(Qt::PlainText);
    first->addWidget(m_badge, 0, Qt::AlignVCenter);
    first->addStretch(1);
    middle->addLayout(first);
    m_meta = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), this);
    m_meta->setObjectName(QStringLiteral("statementEntryMeta"));
    m_meta->setMaxLines(1);
    middle->addWidget(m_meta);
    m_description = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).withSize(11), this);
    m_description->setObjectName(QStringLiteral("statementEntryDescription"));
    m_description->setMaxLines(1);
    middle->addWidget(m_description);
    // The middle column takes all spare width, while the tile, the figures and the chevron keep
    // their own.
    row->addLayout(middle, 1);

    auto *trailing = new QVBoxLayout;
    trailing->setSpacing(2);
    m_amount = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), this);
    m_amount->setObjectName(QStringLiteral("statementEntryAmount"));
    m_amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // An explicit direction is not inherited from the parent, so the amount stays left to right in
    // an Arabic layout too.
    m_amount->setLayoutDirection(Qt::LeftToRight);
    trailing->addWidget(m_amount);
    m_balance = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), this);
    m_balance->setObjectName(QStringLiteral("statementEntryBalance"));
    m_balance->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    trailing->addWidget(m_balance);
    row->addLayout(trailing, 0);

    m_chevron = new VIcon(VIcons::chevRight, 16, this);
    m_chevron->setObjectName(QStringLiteral("statementEntryChevron"));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Has to come after the last child is created, since refresh() dereferences each of the text,
    // badge and chevron pointers.
    refresh();
}

void StatementEntryCard::setEntry(StatementEntry entry)
{
    m_entry = std::move(entry);
    refresh();
}

// The effect alone is enough: an "invoice" entry with a debit of 0 is still on the debit side, and
// without that effect a negative debit falls to the credit side.
bool StatementEntryCard::isDebitSide(const StatementEntry &entry)
{
    return entry.effect == u"invoice"_qs || entry.debit > 0;
}

double StatementEntryCard::shownAmount(const StatementEntry &entry)
{
    return entry.shownAmount();
}

QString StatementEntryCard::typeLabel(const QString &voucherType, bool rtl)
{
    struct Label
    {
        const char16_t *type;
        const char16_t *english;
        const char16_t *arabic;
    };
    // A new voucher type needs a row here and one in badgeColors(); with only one of them it gets
    // a label with the grey badge, or colours with the raw type as its title.
    static const Label labels[] = {
        {u"PURCHASE_PV", u"Purchase Invoice", u"فاتورة شراء"},
        {u"POS_RV", u"Sale", u"فاتورة بيع"},
        {u"PV", u"Payment", u"دفعة"},
        {u"RV", u"Receipt", u"استلام"},
        {u"JV", u"Journal", u"قيد يومية"},
        {u"CN", u"Credit Note", u"إشعار دائن"},
        {u"DN", u"Debit Note", u"إشعار مدين"},
    };
    const QString key = upper(voucherType);
    for (const Label &label : labels)
        if (key == QStringView(label.type))
            return QString::fromUtf16(rtl ? label.arabic : label.english);
    // Returned in its own spelling, so an unknown "abc" is titled "abc" while its badge reads
    // "ABC".
    return voucherType;
}

StatementEntryCard::BadgeColors StatementEntryCard::badgeColors(const QString &voucherType)
{
    struct Colors
    {
        const char16_t *type;
        quint32 background;
        quint32 text;
    };
    static const Colors table[] = {
        {u"RV", 0xDCFCE7, 0x166534},          {u"PV", 0xFEE2E2, 0x991B1B}, {u"POS_RV", 0xEDE9FE, 0x5B21B6},
        {u"PURCHASE_PV", 0xFFF7ED, 0x9A3412}, {u"JV", 0xDBEAFE, 0x1E40AF}, {u"CN", 0xF0FDF4, 0x166534},
        {u"DN", 0xFEF2F2, 0x991B1B},
    };
    const QString key = upper(voucherType);
    for (const Colors &c : table)
        if (key == QStringView(c.type))
            return {QColor::fromRgb(c.background), QColor::fromRgb(c.text)};
    return {QColor::fromRgb(0xF1F5F9), QColor::fromRgb(0x475569)};
}

std::optional<QString> StatementEntryCard::purchaseInvoiceNumber(const QString &description)
{
    // The first "#" followed by upper-case letters, digits or hyphens wins, with spaces allowed
    // between: "Purchase # PI-1042, ref #7" gives "PI-1042". A lower-case letter ends the number,
    // so "#pi-7" gives none.
    static const QRegularExpression number(QStringLiteral("#\\s*([A-Z0-9\\-]+)"));
    const QRegularExpressionMatch match = number.match(description);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

void StatementEntryCard::refresh()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const bool debit = isDebitSide(m_entry);
    const QColor sideInk = debit ? debitInk : creditInk;
    const AppTheme &theme = AppTheme::of(this);
    if (auto *tile = findChild<SideTile *>())
        tile->setSide(debit);
    m_title->setText(typeLabel(m_entry.voucherType, rtl));
    const BadgeColors colors = badgeColors(m_entry.voucherType);
    m_badge->setText(upper(m_entry.voucherType));
    m_badge->setVisible(!m_entry.voucherType.isEmpty());
    // QColor::name() writes the colour as #rrggbb, which the style sheet accepts; an RV badge gets
    // #dcfce7 behind #166534.
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 1px 6px; font-size: 10px; "
                       "font-weight: 700; }")
            .arg(colors.background.name(), colors.text.name()));
    m_meta->setText(Formatters::date(m_entry.date) + u"  •  "_qs + m_entry.voucherNumber);
    m_meta->setThemedColor(AppColors::withOpacity(AppTheme::of(Brightness::Light).mode.text, 0.5),
                           AppColors::withOpacity(AppTheme::of(Brightness::Dark).mode.text, 0.5));
    m_description->setText(m_entry.description);
    m_description->setVisible(!m_entry.description.isEmpty());
    m_description->setThemedColor(AppColors::withOpacity(AppTheme::of(Brightness::Light).mode.text, 0.4),
                                  AppColors::withOpacity(AppTheme::of(Brightness::Dark).mode.text, 0.4));
    m_amount->setText(Formatters::amount(shownAmount(m_entry)));
    m_amount->setThemedColor(sideInk, sideInk);
    // The sign is dropped, so balances of -250 and 250 show the same figure.
    m_balance->setText(Formatters::amount(std::abs(m_entry.balance)));
    m_balance->setThemedColor(AppColors::withOpacity(AppTheme::of(Brightness::Light).mode.text, 0.45),
                              AppColors::withOpacity(AppTheme::of(Brightness::Dark).mode.text, 0.45));
    m_chevron->setIcon(rtl ? VIcons::chevLeft : VIcons::chevRight);
    m_chevron->setColor(AppColors::withOpacity(theme.mode.text2, 0.6));
    // The chevron and the hand cursor follow the same test that open() and mouseReleaseEvent()
    // make, so the card never looks tappable when a click would do nothing.
    m_chevron->setVisible(isTappable());
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QCoro::Task<void> StatementEntryCard::open()
{
    if (!isTappable())
        co_return;
    // The card can be destroyed while the query is awaited; this pointer then turns null, and it
    // is checked before the card is used again.
    QPointer<StatementEntryCard> self(this);
    // setEntry() can put another row into the card during the await, so the rest works on a copy
    // of the row that was tapped.
    const StatementEntry entry = m_entry;
    if (upper(entry.voucherType) == u"PURCHASE_PV"_qs) {
        if (const std::optional<QString> number = purchaseInvoiceNumber(entry.description)) {
            std::optional<QString> invoiceId;
            try {
                // The number is captured by value and bound as a parameter, so the query needs
                // nothing from the card and the description's text never becomes SQL.
                auto found = m_scope.appDatabase().run([number = *number](SqlConnection &c) -> std::optional<QString> {
                    const std::optional<SqlRow> row = c.selectFirst(
                        QStringLiteral("SELECT id FROM purchase_invoices WHERE invoice_number = ? LIMIT 1"), {number});
                    if (!row)
                        return std::nullopt;
                    return row->text(u"id");
                });
                invoiceId = co_await found;
            } catch (...) {
                // An unreadable invoice table leaves the voucher to open.
            }
            if (!self)
                co_return;
            // A found invoice ends the tap here, even without a router. If the description names
            // no number, the invoice is not found or the query throws, control falls through to
            // the voucher.
            if (invoiceId) {
                if (Router *router = Router::of(this)) {
                    emit opened(QStringLiteral("purchase-invoice-detail"), *invoiceId);
                    router->pushNamed(QStringLiteral("purchase-invoice-detail"), {{u"id"_qs, *invoiceId}});
                }
                co_return;
            }
        }
    }
    if (!self || !entry.voucherId)
        co_return;
    if (Router *router = Router::of(this)) {
        emit opened(QStringLiteral("voucher-detail"), *entry.voucherId);
        router->pushNamed(QStringLiteral("voucher-detail"), {{u"id"_qs, *entry.voucherId}});
    }
}

QSize StatementEntryCard::sizeHint() const
{
    return {360, m_entry.description.isEmpty() ? 64 : 80};
}

void StatementEntryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(this).mode.card);
}

void StatementEntryCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside it does not count. The returned
    // task is not awaited: QCoro starts it at the call, and it runs on after the handle is
    // dropped.
    if (event->button() == Qt::LeftButton && isTappable() && rect().contains(event->position().toPoint()))
        open();
    QWidget::mouseReleaseEvent(event);
}

void StatementEntryCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The label's language and the chevron's direction depend on the layout direction, and the
    // chevron's colour on the theme, so both events need the row derived again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
}
