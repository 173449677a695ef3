/*
 * Paints a drop-down style field for an account and opens the search sheet when it is clicked or
 * activated by key. A pick in the sheet is only passed on through the selected signal; the field
 * shows a new account once setSelection is called. A locked action, when set, replaces the sheet.
 */
#include "features/vouchers/ui/widgets/account_search_field.h"

#include "core/theme/app_theme.h"
#include "features/vouchers/ui/widgets/account_search_sheet.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_tinted_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

AccountSearchField::AccountSearchField(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("accountSearchField"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void AccountSearchField::setSelection(const QString &accountId, const QString &accountName)
{
    m_id = accountId;
    m_name = accountName;
    update();
}

// An empty function removes the lock, and activation opens the sheet again.
void AccountSearchField::setLockedAction(std::function<void()> action)
{
    m_lockedAction = std::move(action);
}

// Mouse and keyboard both end here. The lock is checked first, so a locked field never opens a
// sheet, and a sheet that is still held blocks a second one.
void AccountSearchField::activate()
{
    if (m_lockedAction) {
        m_lockedAction();
        return;
    }
    if (m_sheet)
        return;
    m_sheet = AccountSearchSheet::open(this, m_scope);
    if (!m_sheet)
        return;
    connect(m_sheet, &AccountSearchSheet::picked, this,
            [this](const AccountSelection &selection) { emit selected(selection.id, selection.name, selection.code); });
}

AccountSearchSheet *AccountSearchField::openSheet() const
{
    return m_sheet;
}

QSize AccountSearchField::sizeHint() const
{
    return {240, 60};
}

// At 120 pixels the text keeps 67: 119 of frame width, less 14 and the 38 reserved for the arrow.
QSize AccountSearchField::minimumSizeHint() const
{
    return {120, 60};
}

void AccountSearchField::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString label = ResponsiveContext::localized(this, u"Select Account"_qs, u"اختر حساب"_qs);

    // The outline, broken at the top where the label floats.
    QFont labelFont = font();
    labelFont.setPixelSize(11);
    const QFontMetrics labelMetrics(labelFont);
    // The frame starts at half the label's height, so the label sits across the top line; a
    // 14-pixel label puts the line at 7.
    const qreal top = labelMetrics.height() / 2.0;
    const QRectF frame = QRectF(rect()).adjusted(0.5, top, -0.5, -0.5);
    const int labelWidth = labelMetrics.horizontalAdvance(label) + 8;
    const qreal labelX = rtl ? frame.right() - 12 - labelWidth : frame.left() + 12;
    painter.setPen(QPen(hasFocus() ? theme.colorScheme.primary : theme.colorScheme.outline, hasFocus() ? 2 : 1));
    // The label's rectangle is cut out of the clip so the outline leaves a gap there. The clip
    // must be restored before the label is drawn into that same rectangle.
    painter.save();
    QRegion clip(rect());
    clip -= QRegion(QRect(int(labelX), 0, labelWidth, labelMetrics.height()));
    painter.setClipRegion(clip);
    painter.drawRoundedRect(frame, 10, 10);
    painter.restore();
    painter.setFont(labelFont);
    painter.setPen(hasFocus() ? theme.colorScheme.primary : theme.colorScheme.onSurfaceVariant);
    painter.drawText(QRectF(labelX, 0, labelWidth, labelMetrics.height()), Qt::AlignCenter, label);

    // The drop-down arrow at the end.
    const int arrow = 18;
    const QRectF arrowBox(rtl ? frame.left() + 12 : frame.right() - 12 - arrow, frame.center().y() - arrow / 2.0, arrow,
                          arrow);
    VTintedIcon::paint(painter, VIcon::toIcon(VIcons::chevDown, theme.mode.text2), arrowBox, theme.mode.text2);

    // The id decides whether an account is chosen, not the name. Without an id the label is drawn
    // faintly as a placeholder.
    const bool chosen = !m_id.isEmpty();
    QColor ink = theme.mode.text;
    if (!chosen)
        ink.setAlphaF(0.45);
    painter.setFont(font());
    painter.setPen(ink);
    const int arrowRoom = 12 + arrow + 8;
    // In a 240-pixel field the text runs from 14 to 201 left-to-right, or from 38 to 225
    // right-to-left, clear of the arrow either way.
    const int textLeft = int(frame.left()) + (rtl ? arrowRoom : 14);
    const QRect text(textLeft, int(frame.top()), int(frame.width()) - 14 - arrowRoom, int(frame.height()));
    // AlignAbsolute stops Qt from mirroring the side again, as it was already chosen by direction.
    painter.drawText(text, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                     fontMetrics().elidedText(chosen ? m_name : label, Qt::ElideRight, text.width()));
}

void AccountSearchField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void AccountSearchField::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void AccountSearchField::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the field cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void AccountSearchField::keyPressEvent(QKeyEvent *event)
{
    // These keys are not passed to the base class, so they do not travel on to a parent, such as a
    // dialog with a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}
