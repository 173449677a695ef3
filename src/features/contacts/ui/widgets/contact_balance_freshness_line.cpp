/*
 * Shows one line of text about how current a balance is, with an icon and a tinted box while
 * offline. New state comes in through setState, and refresh turns it into text, colours and icon
 * visibility. The static text functions take the time, the present moment and the direction as
 * arguments, so they depend on no widget. Layout direction and palette changes run refresh again,
 * because the wording and the icon colour are fixed when it runs.
 */
#include "features/contacts/ui/widgets/contact_balance_freshness_line.h"

#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

// An empty clock is replaced here, so refresh can call it unchecked. The closing refresh needs
// both the icon and the label to exist.
ContactBalanceFreshnessLine::ContactBalanceFreshnessLine(QWidget *parent, Clock clock)
    : QWidget(parent), m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_icon(new VIcon(VIcons::wifiOff, 14, ContactDetailColors::offlineInk, this)),
      m_label(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}), this))
{
    setObjectName(QStringLiteral("contactBalanceFreshness"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_label->setObjectName(QStringLiteral("contactBalanceFreshnessText"));
    m_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    refresh();
}

QString ContactBalanceFreshnessLine::formatStamp(const std::optional<QDateTime> &time, const QDateTime &now, bool rtl)
{
    if (!time || !time->isValid())
        return rtl ? u"لم تتم المزامنة بعد"_qs : u"Not synced yet"_qs;
    const QDateTime local = time->toLocalTime();
    const QString clock = local.toString(u"HH:mm"_qs);
    // Both sides are local dates, so a sync at 23:50 reads "today 23:50" until midnight and with
    // its day and month afterwards.
    if (local.date() == now.toLocalTime().date())
        return (rtl ? u"اليوم "_qs : u"today "_qs) + clock;
    return local.toString(u"dd/MM"_qs) + u' ' + clock;
}

QString ContactBalanceFreshnessLine::text(bool online, const std::optional<QDateTime> &time, const QDateTime &now,
                                          bool rtl)
{
    if (online)
        return rtl ? u"محدّث الآن"_qs : u"Up to date"_qs;
    return (rtl ? u"أنت في وضع عدم الاتصال — آخر تحديث: "_qs : u"Offline — last update: "_qs) +
           formatStamp(time, now, rtl);
}

void ContactBalanceFreshnessLine::setState(bool online, std::optional<QDateTime> time)
{
    m_online = online;
    m_time = std::move(time);
    refresh();
}

QString ContactBalanceFreshnessLine::text() const
{
    return m_label->text();
}

void ContactBalanceFreshnessLine::refresh()
{
    m_label->setText(text(m_online, m_time, m_clock(), ResponsiveContext::isRtl(this)));
    m_icon->setVisible(!m_online);
    if (m_online) {
        // The label takes a colour for each theme, so both themes are looked up, not just the
        // current one.
        const AppTheme &light = AppTheme::of(Brightness::Light);
        const AppTheme &dark = AppTheme::of(Brightness::Dark);
        m_label->setThemedColor(light.mode.text2, dark.mode.text2);
    } else {
        m_label->setThemedColor(ContactDetailColors::offlineInk, AppColors::warnBright);
        // The icon takes a single colour, chosen for the theme in force now; changeEvent repeats
        // the choice when the palette changes.
        m_icon->setColor(AppTheme::of(this).isDark() ? AppColors::warnBright : ContactDetailColors::offlineInk);
    }
    update();
}

void ContactBalanceFreshnessLine::paintEvent(QPaintEvent *)
{
    // Online there is no box, only the text.
    if (m_online)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(ContactDetailColors::offline, 0.22));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void ContactBalanceFreshnessLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        refresh();
}
