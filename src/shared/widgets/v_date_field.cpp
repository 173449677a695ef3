/*
 * Shows a date on a tappable card and lets the user replace it through the date picker. A tap
 * starts pick(), a coroutine that waits for the picker and then updates the stored date, the text
 * and the listeners, in that order. The date is held as a moment in time and turned into a local
 * day for the calendar.
 */
#include "shared/widgets/v_date_field.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

VDateField::VDateField(DateTime date, QDate first, int daysAfterToday, const QString &prefix, QWidget *parent)
    : VCard(nullptr, parent), m_date(date), m_first(first), m_daysAfterToday(daysAfterToday)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *icon = new QLabel(content);
    icon->setPixmap(VIcon::toIcon(VIcons::calendar, AppTheme::of(this).mode.text2).pixmap(18, 18));
    row->addWidget(icon);
    m_text = new VText(Formatters::date(m_date), AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), content);
    m_text->setObjectName(prefix + u"DateText"_qs);
    row->addWidget(m_text, 1);
    setChild(content);
    setObjectName(prefix + u"Date"_qs);
    setPadding(QMargins(14, 12, 14, 12));
    setOnTap([this] { pick(); });
}

void VDateField::setEditable(bool editable)
{
    m_editable = editable;
    m_text->setThemedColor(editable ? AppTheme::of(this).mode.text : AppColors::muted,
                           editable ? AppTheme::of(this).mode.text : AppColors::muted);
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

DateTime VDateField::startOf(QDate day)
{
    return DateTime::fromMSecs(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
}

QCoro::Task<void> VDateField::pick()
{
    // Checked here rather than in the tap handler, so direct callers of pick() are held to it too.
    if (!m_editable)
        co_return;
    // The field may be deleted while the picker is open; the guarded pointer turns null then, and
    // no member may be touched after the wait before checking it.
    QPointer<VDateField> self(this);
    const QDate today = QDate::currentDate();
    const QDate current = QDateTime::fromMSecsSinceEpoch(m_date.toMSecs()).date();
    // The last day offered is counted from today at each tap, so it moves on if the field stays
    // open past midnight.
    auto asked = VDatePicker::pick(this, current, m_first, today.addDays(m_daysAfterToday));
    const std::optional<QDate> picked = co_await asked;
    if (!self || !picked)
        co_return;
    m_date = startOf(*picked);
    m_text->setText(Formatters::date(m_date));
    // Sent even when the same day is picked again; a date that carried a time of day then drops
    // back to midnight.
    emit dateChanged();
}
