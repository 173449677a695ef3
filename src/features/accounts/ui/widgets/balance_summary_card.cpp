/*
 * Lays out four labelled amounts in a two-by-two block with thin lines between them, on a rounded
 * card it paints itself. The constructor builds the items and lines, then fills and colours them;
 * after that setResult() changes only the amounts. Colours are applied by restyle(), again on each
 * palette change, while the card's background reads the theme at every paint.
 */
#include "features/accounts/ui/widgets/balance_summary_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
// Makes a line without a colour; restyle() supplies it through a style sheet. The vertical one is
// fixed at 1 by 32, while the horizontal one fixes only its height and stretches across the grid.
QWidget *rule(QWidget *parent, bool vertical)
{
    auto *line = new QWidget(parent);
    line->setAttribute(Qt::WA_StyledBackground);
    if (vertical)
        line->setFixedSize(1, 32);
    else
        line->setFixedHeight(1);
    return line;
}
} // namespace

BalanceSummaryCard::BalanceSummaryCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("balanceSummaryCard"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    m_opening = makeItem(QStringLiteral("openingBalance"), u"Opening Balance"_qs, u"الرصيد الافتتاحي"_qs);
    m_closing = makeItem(QStringLiteral("closingBalance"), u"Closing Balance"_qs, u"الرصيد الختامي"_qs);
    m_debit = makeItem(QStringLiteral("totalDebit"), u"Total Debit"_qs, u"إجمالي المدين"_qs);
    m_credit = makeItem(QStringLiteral("totalCredit"), u"Total Credit"_qs, u"إجمالي الدائن"_qs);
    m_rule1 = rule(this, true);
    m_rule2 = rule(this, true);
    m_divider = rule(this, false);
    // Stacks a label over its amount in one grid cell. The grid takes ownership of the nested
    // layout; the widgets already belong to the card.
    auto place = [grid](const Item &item, int row, int column) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(item.label);
        cell->addWidget(item.amount);
        grid->addLayout(cell, row, column);
    };
    place(m_opening, 0, 0);
    grid->addWidget(m_rule1, 0, 1, Qt::AlignCenter);
    place(m_closing, 0, 2);
    // Spans all three columns, so it also runs beneath the narrow middle column of the vertical
    // lines.
    grid->addWidget(m_divider, 1, 0, 1, 3);
    place(m_debit, 2, 0);
    grid->addWidget(m_rule2, 2, 1, Qt::AlignCenter);
    place(m_credit, 2, 2);
    // Equal stretch on the outer columns keeps the vertical lines in the middle, however long the
    // amounts are.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    // Gives the amounts a text before the first statement arrives. Both this and restyle() use
    // every item, and restyle() also the lines, so they must come after all of those are created.
    setResult({});
    restyle();
}

// The amount carries the bare name, which amountText() looks up, and the label the name with a
// suffix, as in "totalDebit" and "totalDebitLabel". The label's language is chosen here, from the
// parent's context when there is one.
BalanceSummaryCard::Item BalanceSummaryCard::makeItem(const QString &name, const QString &english,
                                                      const QString &arabic)
{
    Item item;
    item.label = new VText(ResponsiveContext::localized(parentWidget() ? parentWidget() : this, english, arabic),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), this);
    item.label->setObjectName(name + u"Label"_qs);
    item.label->setAlignment(Qt::AlignCenter);
    item.amount = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    item.amount->setObjectName(name);
    item.amount->setAlignment(Qt::AlignCenter);
    // Keeps digits, separators and sign in left-to-right order when the surrounding layout is
    // Arabic.
    item.amount->setLayoutDirection(Qt::LeftToRight);
    return item;
}

void BalanceSummaryCard::setResult(const AccountStatementResult &result)
{
    m_opening.amount->setText(Formatters::amount(result.openingBalance));
    m_closing.amount->setText(Formatters::amount(result.closingBalance));
    m_debit.amount->setText(Formatters::amount(result.totalDebit));
    m_credit.amount->setText(Formatters::amount(result.totalCredit));
}

// Returns the formatted text as displayed, not the number; an unknown name gives an empty string.
QString BalanceSummaryCard::amountText(const QString &item) const
{
    for (const Item *i : {&m_opening, &m_closing, &m_debit, &m_credit})
        if (i->amount->objectName() == item)
            return i->amount->text();
    return {};
}

// A fixed preferred size in place of the one the grid would compute, so it does not vary with the
// length of the amounts.
QSize BalanceSummaryCard::sizeHint() const
{
    return {360, 150};
}

// The texts receive a light and a dark colour together, but the lines get a style sheet holding
// the current theme's colour alone, so this has to run again when the theme changes.
void BalanceSummaryCard::restyle()
{
    const AppTheme &light = AppTheme::of(Brightness::Light);
    const AppTheme &dark = AppTheme::of(Brightness::Dark);
    for (const Item *i : {&m_opening, &m_closing, &m_debit, &m_credit})
        i->label->setThemedColor(AppColors::withOpacity(light.mode.text, 0.6),
                                 AppColors::withOpacity(dark.mode.text, 0.6));
    m_opening.amount->setThemedColor(light.mode.text, dark.mode.text);
    m_closing.amount->setThemedColor(light.mode.text, dark.mode.text);
    // The debit green is the same in both themes, unlike the error colour used for credit.
    m_debit.amount->setThemedColor(debitColor, debitColor);
    m_credit.amount->setThemedColor(light.colorScheme.error, dark.colorScheme.error);
    // name() yields the #rrggbb form, which leaves out any alpha of the border colour.
    const QString ruleStyle = QStringLiteral("background: %1;").arg(AppTheme::of(this).mode.border.name());
    for (QWidget *line : {m_rule1, m_rule2, m_divider})
        line->setStyleSheet(ruleStyle);
}

void BalanceSummaryCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half the pen's width, so at 360 by 150 the path runs from 0.5 to 359.5 across and
    // the border is not clipped at the edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, theme.mode.card);
    painter.setPen(QPen(theme.mode.border, 1));
    painter.drawPath(path);
}

void BalanceSummaryCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Other change events, such as a font change, go to the base class only.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}
