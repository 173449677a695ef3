/*
 * Lays out a title and a column of doors from a fixed table. The constructor makes the bar and the
 * column empty, and fill() puts in the words, both then and after each change of layout direction.
 */
#include "features/hr/ui/screens/hr_screen.h"

#include "features/hr/ui/widgets/attendance_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_hub_card.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

HrScreen::HrScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hrScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, QString(), QStringLiteral("hrBack"), QStringLiteral("hrTitle"));
    m_title = bar.title;
    column->addLayout(bar.row);

    m_cards = VHubCard::addDoorColumn(this, column, QMargins(side, side, side, side));
    fill();
}

void HrScreen::fill()
{
    m_title->setText(ResponsiveContext::localized(this, u"HR & Payroll"_qs, u"الموارد البشرية"_qs));
    // takeAt() only detaches an entry, so the widget and its layout item are deleted separately.
    // The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const VHubCard::Entry entries[] = {
        {"hr-salaries", u"Employee Salaries"_qs, u"رواتب الموظفين"_qs, u"Salary Configuration"_qs, u"إعداد الراتب"_qs,
         VIcons::user, AttendanceColors::blue},
        {"hr-attendance", u"Attendance"_qs, u"الحضور"_qs, u"Attendance Recording"_qs, u"تسجيل الحضور"_qs, VIcons::clock,
         AttendanceColors::green},
        {"hr-payroll", u"Payroll"_qs, u"كشف الرواتب"_qs, u"Payroll Generation"_qs, u"إعداد كشف الرواتب"_qs,
         VIcons::cash, AttendanceColors::amber},
    };
    for (const VHubCard::Entry &entry : entries)
        m_cards->addWidget(new VHubCard(entry, QStringLiteral("hrHub:"), this));
    m_cards->addStretch(1);
}

// The event may come before the constructor has made the column. m_title is set earlier, so
// testing m_cards covers both.
void HrScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of language turns the layout around: the doors are told again in the new one.
    if (event->type() == QEvent::LayoutDirectionChange && m_cards)
        fill();
}

// Matches the prefix given to the cards in fill(). A refill deletes the doors, so the pointer
// should not be kept.
QAbstractButton *HrScreen::entry(const QString &routeName) const
{
    return findChild<QAbstractButton *>(QStringLiteral("hrHub:") + routeName);
}
