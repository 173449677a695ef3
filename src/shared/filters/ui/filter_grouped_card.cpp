/*
 * Stacks widgets from top to bottom inside a card that paints its own fill and outline. The
 * constructor and later callers go through the same addRow, which puts accordion rows in bare and
 * wraps anything else in a padded holder. The layout's margins are taken from the stroke width, so
 * the rows stay clear of the outline.
 */
#include "shared/filters/ui/filter_grouped_card.h"

#include "core/theme/app_theme.h"
#include "shared/filters/ui/filter_accordion_row.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal cornerRadius = AppRadius::card;
// The rows span the card and pad their own content; anything else placed in the card gets the
// same room from the outline as a row's content has.
constexpr int contentPaddingX = 16;
constexpr int contentPaddingY = 12;
} // namespace

FilterGroupedCard::FilterGroupedCard(const QList<QWidget *> &children, QWidget *parent)
    : QFrame(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("filterGroupedCard"));
    const int outline = int(AppStroke::hairline);
    m_layout->setContentsMargins(outline, outline, outline, outline);
    m_layout->setSpacing(0);
    for (QWidget *child : children)
        addRow(child);
}

void FilterGroupedCard::addRow(QWidget *row)
{
    if (qobject_cast<FilterAccordionRow *>(row)) {
        m_layout->addWidget(row);
        return;
    }
    // The layout holds the wrapper, not the row: hiding the row alone would still leave the
    // wrapper's 24 pixels of vertical padding in the card.
    auto *padded = new QWidget(this);
    auto *box = new QVBoxLayout(padded);
    box->setContentsMargins(contentPaddingX, contentPaddingY, contentPaddingX, contentPaddingY);
    box->addWidget(row);
    m_layout->addWidget(padded);
}

void FilterGroupedCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards puts the centre of the 1-pixel pen on pixel centres: on a card 100 wide
    // the outline runs from 0.5 to 99.5 and fills the first and last columns exactly.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    p.fillPath(path, theme.colorScheme.surface);
    p.setPen(QPen(theme.colorScheme.outlineVariant, 1));
    p.drawPath(path);
}
