/*
 * Draws a document row straight from the model's item, without a widget per row. The height is
 * fixed, so sizeHint needs nothing from the item, while paint measures the texts again on each
 * call. Boxes are worked out as if the card ran left to right, and placed() mirrors each one for
 * right to left. The end side is laid out before the start side, because the width it takes
 * decides how much is left for the title. The painter's layout direction is switched several times
 * on the way, so each text sets the one it needs before it is drawn.
 */
#include "features/contacts/ui/widgets/contact_document_delegate.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "features/contacts/ui/widgets/contact_document_list_model.h"
#include "shared/widgets/order_status_badge.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal padding = 12;
constexpr qreal tileSide = 40;

// The active localization wins; the text direction picks Arabic or English only when none is
// active.
const AppLocalizations &messagesFor(bool rtl)
{
    if (const AppLocalizations *active = AppLocalizations::of())
        return *active;
    return AppLocalizations::lookup(rtl ? QStringLiteral("ar") : QStringLiteral("en"));
}

// A box laid out from the left mirrored into the card when the card runs right to left.
QRectF placed(const QRectF &card, const QRectF &box, bool rtl)
{
    if (!rtl)
        return box;
    // With a card from 0 to 400, a box from 12 to 52 lands at 0 + 400 - 52 = 348 and ends at 388,
    // again 12 from the edge.
    return QRectF(card.left() + card.right() - box.right(), box.top(), box.width(), box.height());
}

// Rounded up, so a box made exactly this wide does not elide its own text over a fraction of a
// pixel.
qreal advance(const QFont &font, const QString &text)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}
} // namespace

// The model is kept by reference and read on each paint, so it must outlive the delegate.
ContactDocumentDelegate::ContactDocumentDelegate(const ContactDocumentListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

// The gap belongs to the row: paint takes half of it off above and half below, which leaves
// exactly cardHeight for the card.
QSize ContactDocumentDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), cardHeight + gap};
}

void ContactDocumentDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // Read from the model directly, not through data(), as the roles do not carry the amount,
    // status or colours. A row out of range paints nothing, and returns before save() so that save
    // and restore stay paired.
    const ContactDocumentItem *item = m_model.itemAt(index.row());
    if (!item)
        return;
    const AppTheme &theme = AppTheme::of(option.widget);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRectF card = QRectF(option.rect).adjusted(0, gap / 2.0, 0, -gap / 2.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Half a pixel inwards, so the thin border centred on this path is not cut at the card's edge.
    frame.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder, AppRadius::cardBorder);
    painter->fillPath(frame, theme.mode.card);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->setPen(QPen(hovered ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border,
                         AppStroke::hairline));
    painter->drawPath(frame);

    // Two pixels less above and below than at the sides: 68 - 2 * 10 leaves 48, two lines of 24.
    const QRectF inner = card.adjusted(padding, padding - 2, -padding, -(padding - 2));
    // Where the texts begin, before mirroring. A tile moves it on by 40 + 12; an order has no tile
    // and starts at the padding.
    qreal start = inner.left();
    if (item->look != ContactDocumentItem::Look::order) {
        const bool invoice = item->look == ContactDocumentItem::Look::invoice;
        const QColor accent = invoice ? theme.colorScheme.primary : theme.colorScheme.secondary;
        const QRectF tile = placed(card, QRectF(start, card.center().y() - tileSide / 2, tileSide, tileSide), rtl);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::withOpacity(accent, 0.12));
        painter->drawRoundedRect(tile, 10, 10);
        VIcons::paint(*painter, invoice ? VIcons::invoice : VIcons::cart, tile.adjusted(10, 10, -10, -10), accent);
        start += tileSide + 12;
    }

    // The end side: the amount over the status, as wide as the wider of the two.
    const QString amountText = ContactDocumentListModel::amountText(*item);
    const QFont amountFont = AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700).font();
    const QFont pillFont = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
    const QString pillText = item->status.toUpper();
    const AppLocalizations &messages = messagesFor(rtl);
    const QSizeF pill = item->look == ContactDocumentItem::Look::order
                            ? OrderStatusBadge::measure(item->status, OrderStatusBadge::Size::small, messages)
                            : VPill::sizeFor(QSizeF(advance(pillFont, pillText), QFontMetricsF(pillFont).height()), 8, 2);
    // At most half the card goes to the end side. With 376 inside, an amount of 90 over a pill of
    // 60 takes 90, while an amount of 250 is held to 188 and elided.
    const qreal endWidth = std::min(inner.width() / 2, std::max(advance(amountFont, amountText), pill.width()));
    const qreal half = inner.height() / 2;
    const QRectF amountBox = placed(card, QRectF(inner.right() - endWidth, inner.top(), endWidth, half), rtl);
    painter->setFont(amountFont);
    painter->setPen(theme.mode.text);
    // AlignAbsolute stops Qt from swapping left and right by the painter's layout direction. The
    // side is already chosen here from rtl, and the direction changes between texts, so without it
    // some would jump to the other side.
    const Qt::Alignment endAlign = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    const Qt::Alignment startAlign = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // Keeps the parts of the amount in left-to-right order on an Arabic screen too.
    painter->setLayoutDirection(Qt::LeftToRight);
    painter->drawText(amountBox, endAlign | Qt::TextSingleLine,
                      QFontMetricsF(amountFont).elidedText(amountText, Qt::ElideRight, amountBox.width()));
    const qreal pillTop = inner.top() + half + (half - pill.height()) / 2;
    // The pill is narrowed to endWidth when it is wider, so it cannot run into the start side.
    const QRectF pillBox =
        placed(card, QRectF(inner.right() - std::min(pill.width(), endWidth), pillTop, std::min(pill.width(), endWidth),
                            pill.height()),
               rtl);
    painter->setLayoutDirection(option.direction);
    if (item->look == ContactDocumentItem::Look::order) {
        OrderStatusBadge::paint(*painter, pillBox, item->status, OrderStatusBadge::Size::small, messages,
                                theme.brightness());
    } else {
        VPill::paint(*painter, pillBox, AppColors::withOpacity(item->statusColor, theme.isDark() ? 0.22 : 0.14));
        VPill::paintLabel(*painter, VPill::contentBox(pillBox, 8, 2), pillText, pillFont, item->statusColor,
                          Qt::LeftToRight, Qt::AlignCenter);
    }

    // The start side: the title, its kind and tag on one line, the date under it.
    const qreal textEnd = inner.right() - endWidth - 12;
    const QFont titleFont = AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700).font();
    const QFont smallFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
    const QFont tagFont = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(600).font();
    qreal x = start;
    // Includes the 8 that follow the label, so 0 means no label and the check further down relies
    // on that.
    const qreal kindWidth = item->kindLabel.isEmpty() ? 0 : advance(smallFont, item->kindLabel) + 8;
    // A default QSizeF counts as empty but has a width of -1, so the width may be used only after
    // isEmpty() has been asked.
    const QSizeF tag = item->tag.isEmpty()
                           ? QSizeF()
                           : VPill::sizeFor(QSizeF(advance(tagFont, item->tag), QFontMetricsF(tagFont).height()), 6, 1);
    const qreal extras = kindWidth + (tag.isEmpty() ? 0 : tag.width() + 6);
    // The title gives way first: kind and tag keep their full width and it is elided into the
    // rest, never below 0. With 220 free and a kind of 50 + 8, a title of 200 gets 162; the kind
    // then starts at 170 and ends at 220.
    const qreal titleWidth = std::max<qreal>(0, std::min(advance(titleFont, item->title), textEnd - x - extras));
    const QRectF titleBox = placed(card, QRectF(x, inner.top(), titleWidth, half), rtl);
    painter->setFont(titleFont);
    painter->setPen(theme.mode.text);
    // Document numbers read left to right in both languages; the order's title is a sentence.
    painter->setLayoutDirection(item->look == ContactDocumentItem::Look::order ? option.direction : Qt::LeftToRight);
    painter->drawText(titleBox, startAlign | Qt::TextSingleLine,
                      QFontMetricsF(titleFont).elidedText(item->title, Qt::ElideRight, titleBox.width()));
    x += titleWidth + 8;
    painter->setLayoutDirection(option.direction);
    if (kindWidth > 0) {
        const QRectF kindBox = placed(card, QRectF(x, inner.top(), kindWidth - 8, half), rtl);
        painter->setFont(smallFont);
        painter->setPen(theme.mode.text2);
        painter->drawText(kindBox, startAlign | Qt::TextSingleLine, item->kindLabel);
        x += kindWidth;
    }
    if (!tag.isEmpty()) {
        const QRectF tagBox = placed(card, QRectF(x, inner.top() + (half - tag.height()) / 2, tag.width(), tag.height()),
                                     rtl);
        VPill::paint(*painter, tagBox, ContactDetailColors::journalTagFill);
        VPill::paintLabel(*painter, VPill::contentBox(tagBox, 6, 1), item->tag, tagFont, ContactDetailColors::journalTagInk,
                          option.direction, Qt::AlignCenter);
    }
    const QRectF dateBox = placed(card, QRectF(start, inner.top() + half, textEnd - start, half), rtl);
    painter->setFont(smallFont);
    painter->setPen(theme.mode.text2);
    // A date is digits and separators, which would be reordered under a right-to-left direction.
    painter->setLayoutDirection(Qt::LeftToRight);
    painter->drawText(dateBox, startAlign | Qt::TextSingleLine, ContactDocumentListModel::dateText(*item));
    painter->restore();
}
