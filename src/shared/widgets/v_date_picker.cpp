/*
 * Shows a month calendar in a sheet and hands the chosen day back to a waiting coroutine. OK or
 * activating a day stores the day and then closes the sheet; Cancel closes it with nothing stored.
 * pick() takes its answer from that stored value, so an empty one means no day was chosen.
 * expiryRange() works out limits and an opening day that a caller can pass on to pick().
 */
#include "shared/widgets/v_date_picker.h"

#include <algorithm>

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QCalendarWidget>
#include <QCoroFuture>
#include <QFuture>
#include <QHBoxLayout>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>

#include <memory>

QCoro::Task<std::optional<QDate>> VDatePicker::pick(QWidget *context, QDate initial, QDate first, QDate last)
{
    if (!context)
        co_return std::nullopt;
    auto *picker = new VDatePicker(initial, first, last, context->window());
    VSheet::open(context, picker);
    picker->m_calendar->setFocus();
    // The answer is read from the picker through picked(), which is why the handlers below must
    // store the day before they close the sheet.
    auto picked = untilSheetClosed<VDatePicker, std::optional<QDate>>(picker, [](const VDatePicker &open) { return open.picked(); });
    co_return co_await picked;
}

VDatePicker::VDatePicker(QDate initial, QDate first, QDate last, QWidget *parent)
    : QWidget(parent), m_calendar(new QCalendarWidget(this)),
      m_cancel(new VButton(ResponsiveContext::localized(parent, u"Cancel"_qs, u"إلغاء"_qs), VButtonVariant::outlined,
                           VButtonSize::md, this)),
      m_ok(new VButton(ResponsiveContext::localized(parent, u"OK"_qs, u"موافق"_qs), VButtonVariant::primary,
                       VButtonSize::md, this))
{
    setObjectName(QStringLiteral("expiryDatePicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(16);
    m_calendar->setObjectName(QStringLiteral("expiryCalendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(first, last);
    // The calendar moves a day outside its range to the nearer limit, so a caller that wants an
    // older date shown must widen the range first, as expiryRange() does.
    m_calendar->setSelectedDate(initial);
    m_calendar->setMinimumHeight(280);
    column->addWidget(m_calendar, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("expiryCancelButton"));
    m_cancel->setOnPressed([this] { closeHost(); });
    m_ok->setObjectName(QStringLiteral("expiryOkButton"));
    m_ok->setOnPressed([this] {
        m_picked = m_calendar->selectedDate();
        closeHost();
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    // A double click on a day picks it at once.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) {
        // Return or Enter on the calendar arrives here as well as a double click.
        m_picked = day;
        closeHost();
    });
}

void VDatePicker::closeHost()
{
    VSheet::closeHolding(this);
}

VDatePicker::Range VDatePicker::expiryRange(const std::optional<QDate> &current, QDate first, QDate today)
{
    // The opening day is settled first because both limits are stretched to include it. With
    // `first` at today and a product that expired 5 days ago, the range runs from 5 days ago to
    // 3650 days ahead and opens 5 days ago. With no current day it opens 30 days ahead and the
    // limits stay as they were.
    Range range;
    range.initial = current ? *current : today.addDays(expiryDefaultDays);
    range.first = std::min(first, range.initial);
    range.last = std::max(today.addDays(expiryDays), range.initial);
    return range;
}
