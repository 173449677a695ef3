/*
 * Builds one row of the stock take list from a record and reports taps and deletions through the
 * two callbacks it is given. The constructor creates the child widgets once and copies the id, so
 * the card keeps no link to the record. The scope chip, notes and delete button are created only
 * when they apply, and their pointers stay null otherwise. Background and border are drawn by the
 * card itself beneath its children, from the theme current at each paint.
 */
#include "features/stock_take/ui/widgets/stock_take_card.h"

#include "core/theme/app_theme.h"
#include "features/stock_take/ui/widgets/stock_take_badge.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "features/stock_take/ui/widgets/stock_take_status_square.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

StockTakeCard::StockTakeCard(const StockTake &take, std::function<void()> onTap, std::function<void()> onDelete,
                             QWidget *parent)
    : QWidget(parent), m_id(take.id), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("stockTakeCard:") + take.reference);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Has Qt repaint the card when the pointer enters or leaves, which paintEvent() needs to
    // switch between the sunken and the plain fill.
    setAttribute(Qt::WA_Hover);
    const AppLocalizations &l10n = StockTakeBadge::messagesFor(this);
    const AppTheme &theme = AppTheme::of(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new StockTakeStatusSquare(StockTakeStatusSquare::iconOf(take.status),
                                             StockTakeColors::ofStatus(take.status), 44, this),
                   0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    // No colour of its own: the text follows the theme, dark included.
    m_reference = new VText(take.reference, AppTextStyle::sans(15, 600, QColor()), this);
    m_reference->setObjectName(QStringLiteral("stockTakeReference"));
    m_reference->setMaxLines(1);
    column->addWidget(m_reference);
    // The conversion gives local time, so the day shown is the user's: 22:30 UTC on 1 March reads
    // as 2 March at UTC+3.
    const QString date = QDateTime::fromMSecsSinceEpoch(take.date.toMSecs()).toString(QStringLiteral("yyyy-MM-dd"));
    m_date = new VText(date, theme.textTheme.bodySmall, this);
    m_date->setObjectName(QStringLiteral("stockTakeDate"));
    column->addWidget(m_date);
    if (const auto scope = StockTakeBadge::listScope(take.scopeType, l10n)) {
        m_scope = new StockTakeBadge(*scope, this);
        m_scope->setObjectName(QStringLiteral("stockTakeScopeChip"));
        column->addWidget(m_scope, 0, Qt::AlignLeading);
    }
    if (take.notes && !take.notes->isEmpty()) {
        m_notes = new VText(*take.notes, theme.textTheme.bodySmall, this);
        m_notes->setObjectName(QStringLiteral("stockTakeNotes"));
        m_notes->setMaxLines(1);
        column->addWidget(m_notes);
    }
    row->addLayout(column, 1);

    // Needs both a status other than completed and a callback; with an empty onDelete there is no
    // button whatever the status.
    if (take.status != u"completed" && onDelete) {
        m_delete = new VIconButton(VIcons::trash,
                                   ResponsiveContext::localized(this, QStringLiteral("Delete"), QStringLiteral("حذف")),
                                   VButtonVariant::ghost, this);
        m_delete->setObjectName(QStringLiteral("stockTakeDelete"));
        m_delete->setColor(StockTakeColors::deleteAction);
        m_delete->setEdge(36);
        m_delete->setOnPressed(std::move(onDelete));
        row->addWidget(m_delete, 0, Qt::AlignVCenter);
    }
    m_status = new StockTakeBadge(StockTakeBadge::status(take.status, l10n), this);
    m_status->setObjectName(QStringLiteral("stockTakeStatus"));
    row->addWidget(m_status, 0, Qt::AlignVCenter);
}

void StockTakeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::of(this);
    painter.setPen(QPen(theme.mode.border, AppStroke::hairline));
    painter.setBrush(underMouse() ? theme.mode.sunken : theme.mode.card);
    // The half pixel inset centres the hairline on the pixels at the edge, so the border is not
    // clipped by the widget's rectangle.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::largeTile, AppRadius::largeTile);
}

void StockTakeCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget that took the press also gets the release, even outside its bounds. Checking the
    // position lets the user cancel a tap by dragging off the card. The base handler still runs
    // after the callback, so the card must outlive that call.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void StockTakeCard::keyPressEvent(QKeyEvent *event)
{
    // Return, Enter and Space do what a tap does, for keyboard users. Other keys go to the base
    // class, which passes them on to the parent.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StockTakeCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
