/*
 * Draws a contact row straight from a callback instead of from the model's data. paint() asks the
 * callback for the contact by row number, lays the row out as if it read left to right, and
 * mirrors the rectangles inside the row for right-to-left layouts. sizeHint() needs no contact,
 * since rows share one fixed height.
 */
#include "shared/widgets/v_contact_row_delegate.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/data_text.h"

#include <QPainter>
#include <QStyle>

VContactRowDelegate::VContactRowDelegate(std::function<const Contact &(int row)> contactAt, int inset, QObject *parent)
    : QStyledItemDelegate(parent), m_contactAt(std::move(contactAt)), m_inset(inset)
{
}

QString VContactRowDelegate::initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_qs : trimmed.left(1).toUpper();
}

QSize VContactRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void VContactRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The reference is used until the name and phone are drawn, so the callback must return a
    // contact that stays alive and unmoved through the whole paint.
    const Contact &contact = m_contactAt(index.row());
    const AppTheme &theme = AppTheme::of(option.widget);
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const QRect box = option.rect;
    auto visual = [&](const QRect &logical) { return QStyle::visualRect(direction, box, logical); };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        painter->fillRect(box, theme.mode.sunken);

    const int side = m_inset;
    const int edge = avatarEdge;
    // In a row 60 high the tile of 36 starts 12 below the top, which centres it.
    const QRect avatar = visual(QRect(box.left() + side, box.top() + (box.height() - edge) / 2, edge, edge));
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.colorScheme.primaryContainer);
    painter->drawEllipse(avatar);
    painter->setPen(theme.colorScheme.onPrimaryContainer);
    painter->setFont(AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).font());
    painter->drawText(avatar, Qt::AlignCenter, initialOf(contact.name));

    const QRect text = visual(box.adjusted(side + edge + 12, 8, -side, -8));
    // AlignAbsolute stops Qt from swapping left and right by layout direction; the side has
    // already been chosen here from rtl.
    const Qt::Alignment start = (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter;
    const QString phone = contact.phone.value_or(QString());
    const QFont nameFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).font();
    const QFont phoneFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
    // Without a phone the name is centred in the whole text box. With one, a row 60 high leaves 44
    // after the margins: the name gets the upper 22 and the phone the lower 22.
    const QRect nameBox = phone.isEmpty() ? text : text.adjusted(0, 0, 0, -text.height() / 2);
    painter->setFont(nameFont);
    painter->setPen(theme.mode.text);
    DataText::draw(*painter, nameBox, start, contact.name, direction, Qt::ElideRight);
    if (!phone.isEmpty()) {
        painter->setFont(phoneFont);
        painter->setPen(theme.mode.text2);
        DataText::draw(*painter, text.adjusted(0, text.height() / 2, 0, 0), start, phone, direction);
    }
    painter->setPen(QPen(theme.mode.border, 1));
    // Both ends are inset equally, so the line needs no mirroring.
    painter->drawLine(box.bottomLeft() + QPoint(side, 0), box.bottomRight() - QPoint(side, 0));
    painter->restore();
}
