/*
 * Lays out one payroll as a tappable card: an icon, the period over the reference, and a status
 * badge, then a rule and the total. Everything is read from the payroll during construction and
 * there is no way to update it, so a changed payroll needs a new card.
 */
#include "features/hr/ui/widgets/payroll_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/hr/ui/widgets/payroll_figure.h"
#include "features/hr/ui/widgets/payroll_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The payroll is not kept after construction. onTap is moved into the card's tap handler.
PayrollCard::PayrollCard(const Payroll &payroll, std::function<void()> onTap, QWidget *parent) : VCard(nullptr, parent)
{
    // The reference is part of the object name, so a particular payroll's card can be found among
    // its siblings.
    setObjectName(QStringLiteral("payrollCard:") + payroll.reference);
    // Taken from the parent, so the card is expected to be made with the parent whose theme it
    // should wear.
    const AppTheme &theme = AppTheme::of(parent);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *tile = new VIconTile(40, 20, VIconTileTone::accentSoft, body);
    tile->setDsIcon(VIcons::cash);
    header->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *period = new VText(PayrollLabels::period(int(payroll.month), int(payroll.year)),
                             theme.textTheme.titleSmall.withWeight(600), body);
    period->setObjectName(QStringLiteral("payrollPeriod"));
    titles->addWidget(period);
    auto *reference = new VText(payroll.reference, theme.textTheme.bodySmall.withColor(theme.mode.text2), body);
    reference->setObjectName(QStringLiteral("payrollReference"));
    titles->addWidget(reference);
    // The titles take the spare width, which pushes the badge to the far end of the header.
    header->addLayout(titles, 1);
    // Label and tone come from one lookup, so the wording and colour of the badge agree.
    const PayrollLabels::Badge status = PayrollLabels::payrollStatus(this, payroll.status);
    auto *badge = new VStatusBadge(status.label, status.tone, std::nullopt, body);
    badge->setObjectName(QStringLiteral("payrollStatus"));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new PayrollRule(body));
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new VText(ResponsiveContext::localized(this, QStringLiteral("Total Payroll"),
                                                               QStringLiteral("إجمالي الرواتب")),
                                  theme.textTheme.bodySmall.withColor(theme.mode.text2), body),
                        1);
    auto *total = new VText(Formatters::amount(payroll.totalAmount), theme.textTheme.titleSmall.withWeight(700), body);
    total->setObjectName(QStringLiteral("payrollTotal"));
    // Keeps the amount reading left to right when the rest of the card runs right to left for
    // Arabic.
    total->setLayoutDirection(Qt::LeftToRight);
    totalRow->addWidget(total);
    column->addLayout(totalRow);
    setChild(body);
    setOnTap(std::move(onTap));
}
