/*
 * Provides the small building blocks of the payroll cards: a labelled figure, a grid that arranges
 * such figures, a thin rule and an avatar circle. PayrollFigures picks its column count from its
 * width at each resize, and arrange() rebuilds the grid only when that count changes. The rule and
 * the avatar paint themselves and read the theme at each paint.
 */
#include "features/hr/ui/widgets/payroll_figure.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

// An invalid color, the default, leaves the figure in the theme's own text colour.
PayrollFigure::PayrollFigure(const QString &label, const QString &value, bool bold, QWidget *parent,
                             const QColor &color)
    : QWidget(parent)
{
    const AppTheme &theme = AppTheme::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label = new VText(label, theme.textTheme.labelSmall.withColor(theme.mode.text2), this);
    m_label->setObjectName(QStringLiteral("figureLabel"));
    // A long Arabic caption in a narrow column takes a second line rather than losing its end.
    m_label->setMaxLines(2);
    column->addWidget(m_label);
    AppTextStyle style = theme.textTheme.bodyMedium.withWeight(bold ? 700 : 400);
    if (color.isValid())
        style = style.withColor(color);
    m_value = new VText(value, style, this);
    m_value->setObjectName(QStringLiteral("figureValue"));
    m_value->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_value);
    alignValue();
}

void PayrollFigure::changeEvent(QEvent *event)
{
    // The value's alignment is absolute and does not mirror by itself, so it is set again when the
    // layout direction changes.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignValue();
}

void PayrollFigure::alignValue()
{
    // The figure reads left to right, so its own leading edge is the left one: under a
    // right-to-left label it is put at the right explicitly.
    m_value->setAlignment(Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

namespace {

// Narrower than this a column's caption would break inside its words.
constexpr int minFigureWidth = 96;
constexpr int figureGap = 8;

} // namespace

PayrollFigures::PayrollFigures(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(figureGap);
    m_grid->setVerticalSpacing(10);
}

// Puts all figures in one row for now; the next resize decides whether they wrap. The column count
// never exceeds the number of figures, so the new total always differs from it and arrange() does
// not return early.
void PayrollFigures::add(PayrollFigure *figure)
{
    m_figures.push_back(figure);
    arrange(int(m_figures.size()));
}

void PayrollFigures::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int count = int(m_figures.size());
    // Four figures need 4 * 96 + 3 * 8 = 408 pixels. At 400 they go into (4 + 1) / 2 = 2 columns;
    // five that do not fit go into 3, as rows of three and two. Fewer than four stay in one row at
    // any width.
    const bool fits = count * minFigureWidth + (count - 1) * figureGap <= width();
    arrange(fits || count < 4 ? count : (count + 1) / 2);
}

void PayrollFigures::arrange(int columns)
{
    // The second test also covers an empty widget, where a resize asks for 0 columns and the
    // division below would fail.
    if (columns == m_columns || columns < 1)
        return;
    for (PayrollFigure *figure : m_figures)
        m_grid->removeWidget(figure);
    // Runs over the old columns as well as the new: going from 4 to 2, columns 2 and 3 must lose
    // their stretch or they would go on taking width while empty.
    for (int c = 0; c < std::max(columns, m_columns); ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    m_columns = columns;
    // Fills row by row: with 2 columns, the figure at index 3 lands in row 1, column 1.
    for (int i = 0; i < int(m_figures.size()); ++i)
        m_grid->addWidget(m_figures[std::size_t(i)], i / columns, i % columns, Qt::AlignTop);
}

PayrollRule::PayrollRule(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("payrollRule"));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PayrollRule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(this).mode.border);
}

PayrollAvatar::PayrollAvatar(const QString &initial, const QColor &fill, const QColor &ink, QWidget *parent)
    : QWidget(parent), m_initial(initial), m_fill(fill), m_ink(ink)
{
    setObjectName(QStringLiteral("payrollAvatar"));
    setFixedSize(40, 40);
}

void PayrollAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(rect());
    QFont font = AppTheme::of(this).textTheme.titleMedium.font();
    font.setBold(true);
    painter.setFont(font);
    // The pen was switched off for the circle and has to be set again, or the initial would not be
    // drawn.
    painter.setPen(m_ink);
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}
