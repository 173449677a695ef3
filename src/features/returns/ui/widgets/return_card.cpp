#include "features/returns/ui/widgets/return_card.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/return_status_colors.h"
#include "core/utils/formatters.h"
#include "features/returns/data/return_record.h"
#include "features/returns/ui/widgets/return_status_badge.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal tileRadius = 10;
constexpr qreal columnGap = 12;
constexpr qreal badgeGap = 6;
constexpr qreal lineGap = 3;
constexpr qreal personIcon = 13;

QFont numberFont()
{
    return AppTextStyle::mono(13, 700).font();
}
QFont smallFont()
{
    return AppTextStyle::sans(12, 400).font();
}
QFont dateFont()
{
    return AppTextStyle::sans(11, 400).font();
}
QFont amountFont()
{
    return AppTextStyle::sans(15, 800).font();
}

qreal lineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

ReturnCardPiece textPiece(ReturnCardPart part, const QString &text, const QFont &font, const QColor &color,
                          Qt::LayoutDirection direction, qreal maxWidth)
{
    const QFontMetricsF fm(font);
    const qreal room = std::max<qreal>(0, maxWidth);
    ReturnCardPiece piece{part, {}, fm.elidedText(text, Qt::ElideRight, room), font, color, {}, direction};
    piece.box = QRectF(0, 0, std::min(std::ceil(fm.horizontalAdvance(piece.text)) + 1, room), lineHeight(font));
    return piece;
}

// The three lines of the middle column, a name line included.
qreal middleHeight(bool withName, qreal badgeHeight)
{
    const qreal first = std::max(lineHeight(numberFont()), badgeHeight);
    const qreal name = withName ? lineGap + std::max(lineHeight(smallFont()), personIcon) : 0;
    return first + name + lineGap + lineHeight(dateFont());
}

} // namespace

ReturnCard::Look ReturnCard::Look::of(const QWidget *widget)
{
    const AppTheme &theme = AppTheme::of(widget);
    Look look;
    look.rtl = ResponsiveContext::isRtl(widget);
    look.brightness = theme.brightness();
    look.messages = AppLocalizations::of();
    if (!look.messages)
        look.messages = &AppLocalizations::lookup(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    look.text = theme.mode.text;
    look.text2 = theme.mode.text2;
    look.faint = AppColors::withOpacity(theme.mode.text2, 0.75);
    return look;
}

qreal ReturnCard::height(const Look &look)
{
    const qreal badge = ReturnStatusBadge::measure(QStringLiteral("draft"), *look.messages).height();
    return std::ceil(std::max(tileSide, middleHeight(true, badge))) + 2 * padding;
}

ReturnCard::ReturnCard(const QRectF &card, const ReturnRecord &record, const std::optional<QString> &contactName,
                       const Look &look)
    : m_card(card), m_inner(card.adjusted(padding, padding, -padding, -padding)), m_look(look)
{
    layout(record, contactName);
    if (m_look.rtl)
        mirror();
}

const ReturnCardPiece *ReturnCard::find(ReturnCardPart part) const
{
    for (const ReturnCardPiece &piece : m_pieces)
        if (piece.part == part)
            return &piece;
    return nullptr;
}

void ReturnCard::layout(const ReturnRecord &record, const std::optional<QString> &contactName)
{
    const Qt::LayoutDirection direction = m_look.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const QColor accent = ReturnStatusColors::of(record.status);
    const bool withName = contactName && !contactName->isEmpty();
    const QSizeF badge = ReturnStatusBadge::measure(record.status, *m_look.messages);
    const qreal middle = middleHeight(withName, badge.height());
    m_contentHeight = std::max(tileSide, middle);
    // Every card is as tall as one with a name; the parts sit in the middle of what they are given.
    const qreal top0 = m_inner.top() + std::max<qreal>(0, (m_inner.height() - m_contentHeight) / 2);

    m_pieces.push_back({ReturnCardPart::tile,
                        QRectF(m_inner.left(), top0 + (m_contentHeight - tileSide) / 2, tileSide, tileSide),
                        {},
                        {},
                        accent,
                        AppColors::withOpacity(accent, 0.12),
                        Qt::LeftToRight});

    ReturnCardPiece amount = textPiece(ReturnCardPart::amount, Formatters::amount(record.totalAmount), amountFont(),
                                       m_look.text, Qt::LeftToRight, m_inner.width() / 3);
    amount.box.moveTopLeft(
        QPointF(m_inner.right() - amount.box.width(), top0 + (m_contentHeight - amount.box.height()) / 2));

    const qreal left = m_inner.left() + tileSide + columnGap;
    const qreal width = std::max<qreal>(0, amount.box.left() - columnGap - left);
    qreal top = top0 + (m_contentHeight - middle) / 2;

    const qreal firstHeight = std::max(lineHeight(numberFont()), badge.height());
    const qreal badgeWidth = std::min(badge.width(), width / 2);
    ReturnCardPiece number = textPiece(ReturnCardPart::number, record.returnNumber, numberFont(), m_look.text,
                                       Qt::LeftToRight, width - badgeWidth - badgeGap);
    number.box.moveTopLeft(QPointF(left, top + (firstHeight - number.box.height()) / 2));
    ReturnCardPiece status{ReturnCardPart::status,
                           QRectF(number.box.right() + badgeGap, top + (firstHeight - badge.height()) / 2,
                                  badgeWidth, badge.height()),
                           record.status,
                           {},
                           accent,
                           {},
                           direction};
    m_pieces.push_back(number);
    m_pieces.push_back(status);
    top += firstHeight;

    if (withName) {
        top += lineGap;
        const qreal rowHeight = std::max(lineHeight(smallFont()), personIcon);
        m_pieces.push_back({ReturnCardPart::personIcon,
                            QRectF(left, top + (rowHeight - personIcon) / 2, personIcon, personIcon),
                            {},
                            {},
                            m_look.text2,
                            {},
                            Qt::LeftToRight});
        ReturnCardPiece name = textPiece(ReturnCardPart::contact, *contactName, smallFont(), m_look.text2, direction,
                                         width - personIcon - 4);
        name.box.moveTopLeft(QPointF(left + personIcon + 4, top + (rowHeight - name.box.height()) / 2));
        m_pieces.push_back(name);
        top += rowHeight;
    }

    top += lineGap;
    ReturnCardPiece date = textPiece(ReturnCardPart::date, Formatters::date(record.returnDate), dateFont(),
                                     m_look.faint, Qt::LeftToRight, width);
    date.box.moveTopLeft(QPointF(left, top));
    m_pieces.push_back(date);
    m_pieces.push_back(amount);
}

void ReturnCard::mirror()
{
    for (ReturnCardPiece &piece : m_pieces)
        piece.box.moveLeft(m_card.left() + m_card.right() - piece.box.right());
}

void ReturnCard::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(m_card);
    const Qt::Alignment start = Qt::AlignAbsolute | (m_look.rtl ? Qt::AlignRight : Qt::AlignLeft);
    for (const ReturnCardPiece &piece : m_pieces) {
        switch (piece.part) {
        case ReturnCardPart::tile: {
            QPainterPath path;
            path.addRoundedRect(piece.box, tileRadius, tileRadius);
            painter.fillPath(path, piece.fill);
            const qreal side = std::round(piece.box.width() * 0.5);
            VIcons::paint(painter, VIcons::exchange,
                          QRectF(piece.box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), piece.color);
            break;
        }
        case ReturnCardPart::status:
            painter.setLayoutDirection(piece.direction);
            ReturnStatusBadge::paint(painter, piece.box, piece.text, *m_look.messages, m_look.brightness);
            break;
        case ReturnCardPart::personIcon:
            VIcons::paint(painter, VIcons::user, piece.box, piece.color, 1.4);
            break;
        default:
            painter.setFont(piece.font);
            painter.setPen(piece.color);
            painter.setLayoutDirection(piece.direction);
            painter.drawText(piece.box.adjusted(-1, 0, 1, 0), int(Qt::AlignVCenter | Qt::TextSingleLine | start),
                             piece.text);
            break;
        }
    }
    painter.restore();
}
