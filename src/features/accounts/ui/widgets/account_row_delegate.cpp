/*
 * Lays out and draws one account row, either in a tree or, with m_tree false, in a flat list. The
 * work is split in two: parts() turns the model's roles into rectangles, and paint() fills those
 * that are set, so a null rectangle means the row does not have that element. Layout is worked out
 * left to right and mirrored once at the end for right-to-left rows. The vertical offsets are
 * fixed numbers around the row's middle and rely on the constant height from sizeHint().
 */
#include "features/accounts/ui/widgets/account_row_delegate.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/accounts/ui/widgets/account_display.h"
#include "features/accounts/ui/widgets/account_tree_model.h"
#include "features/accounts/ui/widgets/account_type_badge.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
// The code, name, balance and count fonts are used both to measure in parts() and to draw in
// paint(); a change made in only one of the two would clip or elide text.
QFont codeFont()
{
    return AppTextStyle::mono(11, 700).font();
}
QFont nameFont(bool parent)
{
    return AppTextStyle::sans(14, parent ? 600 : 400).font();
}
QFont captionFont()
{
    return AppTextStyle::sans(11, 400).font();
}
QFont balanceFont()
{
    return AppTextStyle::mono(13, 600).font();
}
QFont countFont()
{
    return AppTextStyle::sans(11, 600).font();
}

// Reflects a part within its row: in a row 400 wide starting at 0, a part at 10 with width 20
// moves to 370. An unset part is passed through.
QRect mirrored(const QRect &row, const QRect &part, bool rtl)
{
    if (!rtl || part.isNull())
        return part;
    return QStyle::visualRect(Qt::RightToLeft, row, part);
}
} // namespace

AccountRowDelegate::AccountRowDelegate(bool tree, QObject *parent) : QStyledItemDelegate(parent), m_tree(tree) {}

// Two cursors close in on each other: start moves right past the arrow and the code, end moves
// left past the trailing elements, and the name gets what remains between them.
AccountRowDelegate::Parts AccountRowDelegate::parts(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = option.rect;
    const bool rtl = option.direction == Qt::RightToLeft;
    const int depth = index.data(AccountRowRoles::depth).toInt();
    const bool parent = index.data(AccountRowRoles::isParent).toBool();
    const bool system = index.data(AccountRowRoles::isSystem).toBool();
    const int children = index.data(AccountRowRoles::childCount).toInt();
    const int side = m_tree ? 0 : int(ResponsiveContext::contentPadding(option.widget));
    const int midY = row.center().y();
    Parts p;

    // Only the tree indents by depth; the flat list uses the page's content padding on both sides
    // instead.
    int start = row.left() + side + (m_tree ? depth * indentStep + indentBase : indentBase);
    if (m_tree) {
        // Space for the arrow is reserved on each tree row, even where paint() draws none, so
        // codes at the same depth line up.
        p.arrow = QRect(start, midY - arrowWidth / 2, arrowWidth, arrowWidth);
        start += arrowWidth + 4;
    }
    const QFontMetrics codeMetrics(codeFont());
    const QString code = index.data(AccountRowRoles::code).toString();
    // Whole-pixel advances round down, so the pill keeps a little room over the padding or a code
    // that fits would still be elided.
    const int codeWidth = std::min(codeMetrics.horizontalAdvance(code) + 16, 120);
    p.code = QRect(start, midY - 10, codeWidth, 20);
    // QRect::right() is the last pixel inside, so 1 is added before the gap of 10: a pill at 12
    // with width 56 ends at 67 and the name starts at 78.
    start = p.code.right() + 1 + 10;

    int end = row.right() + 1 - side - 8;
    // Cuts a box off the trailing side, centred on y, and leaves a gap of 6 before the next. With
    // end at 392, a width of 20 gives a box starting at 372 and moves end to 366. The order of the
    // calls is therefore the order of the elements, from the outer edge inwards.
    auto takeFromEnd = [&end](int width, int height, int y) {
        end -= width;
        const QRect r(end, y - height / 2, width, height);
        end -= 6;
        return r;
    };
    // A system account gets a lock in place of the edit and remove buttons; in the flat list other
    // accounts get neither.
    if (system) {
        p.lock = takeFromEnd(20, 20, midY);
    } else if (m_tree) {
        p.remove = takeFromEnd(buttonEdge, buttonEdge, midY);
        // Takes back the gap so that the two buttons touch.
        end += 6;
        p.edit = takeFromEnd(buttonEdge, buttonEdge, midY);
    }
    if (m_tree && depth == 0) {
        const QString label = AccountDisplay::typeLabel(option.widget, index.data(AccountRowRoles::type).toString());
        // toSize() rounds to the nearest pixel and may round down, so one more pixel of width
        // keeps the label from being cut: 61.4 becomes 61, then 62.
        const QSize badge =
            AccountTypeBadge::sizeFor(QFontMetricsF(AccountTypeBadge::font(option.widget)), label).toSize() +
            QSize(1, 0);
        p.badge = takeFromEnd(badge.width(), badge.height(), midY);
    }
    if (m_tree && children > 0) {
        const QFontMetrics count(countFont());
        // The minimum of 22 keeps the pill wider than its height of 18 even for a single digit.
        p.count = takeFromEnd(std::max(count.horizontalAdvance(QString::number(children)) + 12, 22), 18, midY);
    }
    // Parent accounts show no balance, which leaves their name more room.
    if (!parent) {
        const QFontMetrics balance(balanceFont());
        const QString text = AccountDisplay::formatBalance(index.data(AccountRowRoles::balance).toDouble());
        p.balance = takeFromEnd(balance.horizontalAdvance(text) + 2, balance.height(), midY);
    }
    // In a narrow row end can fall below start; the minimum keeps the width positive.
    const int nameWidth = std::max(end - start, 20);
    // The second line holds the type badge in the flat list and the parent caption in the tree, so
    // a tree row without children of its own kind of caption is centred on one line.
    const bool twoLines = !m_tree || parent;
    const int nameHeight = QFontMetrics(nameFont(parent)).height();
    if (twoLines) {
        p.name = QRect(start, midY - nameHeight - 1, nameWidth, nameHeight);
        p.caption = QRect(start, midY + 3, nameWidth, 18);
    } else {
        p.name = QRect(start, midY - nameHeight / 2, nameWidth, nameHeight);
    }

    // A new part has to join this list, or it stays on the left-to-right side in a mirrored row.
    for (QRect *r :
         {&p.arrow, &p.code, &p.name, &p.caption, &p.balance, &p.count, &p.badge, &p.lock, &p.edit, &p.remove})
        *r = mirrored(row, *r, rtl);
    return p;
}

void AccountRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const AppColorScheme &colors = theme.colorScheme;
    const Parts p = parts(option, index);
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool parent = index.data(AccountRowRoles::isParent).toBool();
    const int depth = index.data(AccountRowRoles::depth).toInt();
    const int children = index.data(AccountRowRoles::childCount).toInt();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, AppColors::withOpacity(colors.primary, 0.05));

    // An account marked as parent gets an arrow even with a child count of 0. Closed, the arrow
    // points in the reading direction.
    if (m_tree && (children > 0 || parent)) {
        const bool open = index.data(AccountRowRoles::expanded).toBool();
        const VIconData glyph = open ? VIcons::chevDown : (rtl ? VIcons::chevLeft : VIcons::chevRight);
        VIcon::toIcon(glyph, theme.mode.text2).paint(painter, p.arrow.adjusted(2, 2, -2, -2));
    }

    const QString code = index.data(AccountRowRoles::code).toString();
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.primaryContainer);
    painter->drawRoundedRect(QRectF(p.code), 6, 6);
    painter->setPen(colors.onPrimaryContainer);
    painter->setFont(codeFont());
    // The 12 taken from the width matches the 6 of padding on either side, so the text is elided
    // to just the space it is drawn in.
    painter->drawText(p.code.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                      QFontMetrics(codeFont()).elidedText(code, Qt::ElideRight, p.code.width() - 12));

    const QFont name = nameFont(parent);
    painter->setFont(name);
    painter->setPen(theme.mode.text);
    // The rectangles are already mirrored, so AlignAbsolute stops Qt from swapping left and right
    // a second time.
    const Qt::Alignment along = Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    DataText::draw(*painter, p.name, along, index.data().toString(), option.direction, Qt::ElideRight);

    if (!p.caption.isNull()) {
        if (m_tree) {
            // The icon is 14 wide and right() is inclusive, hence the 13: with right() at 299 it
            // covers 286 to 299. The text then starts 18 in, which leaves a gap of 4.
            const QRect icon(rtl ? p.caption.right() - 13 : p.caption.left(), p.caption.top() + 2, 14, 14);
            VIcon::toIcon(VIcons::folder, theme.mode.text2).paint(painter, icon);
            painter->setFont(captionFont());
            painter->setPen(theme.mode.text2);
            const QRect text = p.caption.adjusted(rtl ? 0 : 18, 0, rtl ? -18 : 0, 0);
            painter->drawText(text, along,
                              ResponsiveContext::localized(option.widget, u"Parent Account"_qs, u"حساب رئيسي"_qs));
        } else {
            const QString type = index.data(AccountRowRoles::type).toString();
            const QString label = AccountDisplay::typeLabel(option.widget, type);
            const QFont badgeFont = AccountTypeBadge::font(option.widget);
            const QSizeF size = AccountTypeBadge::sizeFor(QFontMetricsF(badgeFont), label);
            // The badge is a QRectF, whose right edge is left plus width, so 1 is added to the
            // inclusive QRect edge before subtracting.
            QRectF badge(rtl ? p.caption.right() + 1 - size.width() : p.caption.left(), p.caption.top(), size.width(),
                         size.height());
            AccountTypeBadge::paint(*painter, badge, label, AccountDisplay::typeColor(type), badgeFont);
            if (parent) {
                // On the mirrored side the offset of 20 is the icon's 14 plus the same gap of 6.
                const qreal x = rtl ? badge.left() - 20 : badge.right() + 6;
                VIcon::toIcon(VIcons::folder, colors.primary)
                    .paint(painter, QRect(int(x), p.caption.top() + 1, 14, 14));
            }
        }
    }

    if (!p.balance.isNull()) {
        const double balance = index.data(AccountRowRoles::balance).toDouble();
        painter->setFont(balanceFont());
        painter->setPen(AccountDisplay::balanceColor(balance));
        painter->drawText(p.balance, Qt::AlignCenter, AccountDisplay::formatBalance(balance));
    }
    if (!p.count.isNull()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::withOpacity(colors.primary, 0.12));
        painter->drawRoundedRect(QRectF(p.count), 9, 9);
        painter->setPen(colors.primary);
        painter->setFont(countFont());
        painter->drawText(p.count, Qt::AlignCenter, QString::number(children));
    }
    if (!p.badge.isNull()) {
        const QString type = index.data(AccountRowRoles::type).toString();
        AccountTypeBadge::paint(*painter, QRectF(p.badge), AccountDisplay::typeLabel(option.widget, type),
                                AccountDisplay::typeColor(type), AccountTypeBadge::font(option.widget));
    }
    if (!p.lock.isNull())
        VIcon::toIcon(VIcons::lock, theme.mode.text2).paint(painter, p.lock);
    // The rectangle is the whole button; the inset of 8 shrinks only the glyph.
    if (!p.edit.isNull())
        VIcon::toIcon(VIcons::edit, theme.mode.text2).paint(painter, p.edit.adjusted(8, 8, -8, -8));
    if (!p.remove.isNull())
        VIcon::toIcon(VIcons::trash, colors.error).paint(painter, p.remove.adjusted(8, 8, -8, -8));

    if (m_tree && index.data(AccountRowRoles::expanded).toBool() &&
        index.data(AccountRowRoles::childrenLoading).toBool()) {
        // The children are on their way: a thin bar where they will be.
        const int indent = (depth + 1) * indentStep + indentBase;
        // Indented one level deeper than this row, to line up with the children. It ends one pixel
        // above the row's bottom, which is left to the divider drawn next.
        QRect bar(option.rect.left() + indent, option.rect.bottom() - 2, option.rect.width() - indent - 12, 2);
        painter->fillRect(mirrored(option.rect, bar, rtl), AppColors::withOpacity(colors.primary, 0.5));
    }
    painter->setPen(QPen(theme.mode.border, 1));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// The same for each row, whatever its content, so names that do not fit are elided rather than
// wrapped.
QSize AccountRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {200, rowHeight};
}
