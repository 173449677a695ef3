/*
 * Builds one employee's attendance card and keeps it in step with the day's record. The
 * constructor lays out the header, the two time buttons and a wrapping row of status chips, then
 * ends in setRecord(), the one place that derives the time text, the buttons' visibility and the
 * selected chip. A tap changes nothing here by itself: it calls a function from Actions, and the
 * card looks different only once setRecord() is given a new record.
 */
#include "features/hr/ui/widgets/attendance_card.h"

#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_avatar.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/ui/widgets/attendance_colors.h"
#include "features/hr/ui/widgets/attendance_status_chip.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A small tinted button holding its icon and label in its colour.
QPushButton *quickTimeButton(const QString &name, const QString &label, const QPixmap &icon, const QColor &color,
                             QWidget *parent)
{
    auto *button = new QPushButton(QIcon(icon), label, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    // The background needs the #AARRGGBB form to carry its tenth of opacity, while the text takes
    // the plain #RRGGBB form and stays solid.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                         "padding: 4px 8px; font-size: 11px; font-weight: 600; }")
                              .arg(AppColors::withOpacity(color, 0.10).name(QColor::HexArgb), color.name()));
    return button;
}

} // namespace

// The three functions in actions must be set: the taps call them unchecked, and an empty
// std::function throws std::bad_function_call.
AttendanceCard::AttendanceCard(const QString &contactId, const QString &name, Actions actions, QWidget *parent)
    : VCard(nullptr, parent), m_contactId(contactId)
{
    setObjectName(u"attendanceCard:"_qs + contactId);
    setPadding(QMargins(14, 12, 14, 12));
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ContactAvatar(name, 36, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new VText(name, AppTextStyle::sans(14, 600), this);
    title->setObjectName(QStringLiteral("attendanceName"));
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    title->setMaxLines(1);
    texts->addWidget(title);
    m_times = new VText(QString(), AppTextStyle::sans(11, 400), this);
    m_times->setObjectName(QStringLiteral("attendanceTimes"));
    m_times->setThemedColor(AppColors::muted, AppColors::darkInk2);
    m_times->setMaxLines(1);
    texts->addWidget(m_times);
    header->addLayout(texts, 1);

    // Both icons are drawn once, for the pixel ratio the card has while it is being built.
    const qreal dpr = devicePixelRatioF();
    const QPixmap signOut = VIcon::toPixmap(VIcons::logout, 16, AttendanceColors::red, dpr);
    // The way in is the way out turned around.
    const QPixmap signIn = QPixmap::fromImage(
        VIcon::toPixmap(VIcons::logout, 16, AttendanceColors::green, dpr).toImage().mirrored(true, false));
    m_checkIn = quickTimeButton(QStringLiteral("attendanceCheckIn"), tr(u"Check In"_qs, u"تسجيل حضور"_qs), signIn,
                                AttendanceColors::green, this);
    m_checkOut = quickTimeButton(QStringLiteral("attendanceCheckOut"), tr(u"Check Out"_qs, u"تسجيل انصراف"_qs), signOut,
                                 AttendanceColors::red, this);
    // Each handler keeps its own copy of the function, since actions is gone when the constructor
    // returns.
    connect(m_checkIn, &QPushButton::clicked, this, [checkIn = actions.checkIn] { checkIn(); });
    connect(m_checkOut, &QPushButton::clicked, this, [checkOut = actions.checkOut] { checkOut(); });
    header->addWidget(m_checkIn, 0, Qt::AlignTop);
    header->addWidget(m_checkOut, 0, Qt::AlignTop);
    // Joining the column moves the header's widgets, made as children of the card, under content.
    column->addLayout(header);

    auto *chipRow = new QWidget(this);
    auto *chips = new VWrapLayout(chipRow, 6, 6);
    // The order here is the order on screen. Each status is the stored value compared in
    // setRecord(); the label is only for display.
    const struct
    {
        const QString &status;
        QString label;
    } entries[] = {
        {AttendanceRepository::present, tr(u"Present"_qs, u"حاضر"_qs)},
        {AttendanceRepository::absent, tr(u"Absent"_qs, u"غائب"_qs)},
        {AttendanceRepository::late, tr(u"Late"_qs, u"متأخر"_qs)},
        {AttendanceRepository::halfDay, tr(u"Half Day"_qs, u"نصف يوم"_qs)},
        {AttendanceRepository::leave, tr(u"Leave"_qs, u"إجازة"_qs)},
    };
    for (const auto &entry : entries) {
        auto *chip = new AttendanceStatusChip(entry.label, AttendanceColors::forStatus(entry.status), chipRow);
        chip->setObjectName(u"attendanceChip:"_qs + entry.status);
        // The status is copied into the handler because entries lives only as long as the
        // constructor.
        connect(chip, &QAbstractButton::clicked, this,
                [status = entry.status, pick = actions.status] { pick(status); });
        chips->addWidget(chip);
        m_chips.emplace_back(entry.status, chip);
    }
    column->addWidget(chipRow);
    setChild(content);
    // Starts as a day without a record: no time line, no buttons, no chip selected. It has to come
    // last, since setRecord() uses the time line, both buttons and m_chips.
    setRecord(std::nullopt);
}

// The QString arguments select this overload over the tr(const char *) that Q_OBJECT adds to the
// class.
QString AttendanceCard::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Recomputes the whole display from the record, so it can be called repeatedly and in any order of
// states. A record without times leaves the time line visible but empty; only a missing record
// hides it.
void AttendanceCard::setRecord(const std::optional<Attendance> &record)
{
    m_record = record;
    const std::optional<QString> checkIn = record ? record->checkIn : std::nullopt;
    const std::optional<QString> checkOut = record ? record->checkOut : std::nullopt;
    QString times;
    if (record) {
        // With 09:00 and 17:00 stored the line reads "Check In: 09:00 - Check Out: 17:00"; with
        // one time missing, its part and the dash are left out.
        if (checkIn)
            times += tr(u"Check In"_qs, u"تسجيل حضور"_qs) + u": "_qs + *checkIn;
        if (checkIn && checkOut)
            times += u" - "_qs;
        if (checkOut)
            times += tr(u"Check Out"_qs, u"تسجيل انصراف"_qs) + u": "_qs + *checkOut;
    }
    m_times->setText(times);
    m_times->setVisible(record.has_value());
    const bool working =
        record && (record->status == AttendanceRepository::present || record->status == AttendanceRepository::late);
    // At most one button shows. A "present" day without times offers check-in, one with only a
    // check-in offers check-out, and one with both offers neither; a check-out stored without a
    // check-in still offers check-in.
    m_checkIn->setVisible(working && !checkIn);
    m_checkOut->setVisible(working && checkIn && !checkOut);
    for (const auto &[status, chip] : m_chips)
        chip->setSelected(record && record->status == status);
}

// Finds a chip by its stored status, not its label; null when the status is not one of the card's
// own.
AttendanceStatusChip *AttendanceCard::chip(const QString &status) const
{
    for (const auto &[s, chip] : m_chips)
        if (s == status)
            return chip;
    return nullptr;
}
