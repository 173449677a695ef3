#include "features/vouchers/ui/widgets/account_search_field.h"

#include "features/vouchers/ui/widgets/account_search_sheet.h"
#include "shared/extensions/context_helpers.h"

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

void AccountSearchField::setLockedAction(std::function<void()> action)
{
    m_lockedAction = std::move(action);
}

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
    return {240, 56};
}

void AccountSearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QString placeholder = ResponsiveContext::localized(this, u"Select Account"_qs, u"اختر حساب"_qs);
    const bool chosen = !m_id.isEmpty();
    QColor ink = palette().color(QPalette::Text);
    if (!chosen)
        ink.setAlphaF(0.45);
    painter.setPen(ink);
    const QRect text = rect().adjusted(14, 0, -36, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                     fontMetrics().elidedText(chosen ? m_name : placeholder, Qt::ElideRight, text.width()));
}

void AccountSearchField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void AccountSearchField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}
