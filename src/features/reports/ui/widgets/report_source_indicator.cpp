/*
 * Shows where a report's figures come from as a pill of two icons and two texts, and lets a tap
 * leave the server's figures. The source, the moment of computing and the clock are kept as
 * fields; setting them ends in refresh(), which derives the children's texts, colours and
 * visibility from them, while paintEvent() picks the pill's fill from the source.
 */
#include "features/reports/ui/widgets/report_source_indicator.h"

#include "core/theme/app_theme.h"
#include "features/reports/providers/report_freshness.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ReportSourceIndicator::ReportSourceIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportSourceIndicator"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    m_icon = new VIcon(VIcons::phone, 16, this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_text = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), this);
    m_text->setObjectName(QStringLiteral("reportSourceText"));
    m_text->setMaxLines(1);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    m_freshness = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(400), this);
    m_freshness->setObjectName(QStringLiteral("reportSourceFreshness"));
    m_freshness->setMaxLines(1);
    row->addWidget(m_freshness, 0, Qt::AlignVCenter);
    m_close = new VIcon(VIcons::close, 14, this);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    refresh();
}

void ReportSourceIndicator::setSource(ReportSource source, std::optional<DateTime> computedAt)
{
    m_source = source;
    m_computedAt = computedAt;
    refresh();
}

// The clock is called on every refresh, the one below included, so it must hold a callable: an
// empty std::function throws when called.
void ReportSourceIndicator::setClock(std::function<DateTime()> clock)
{
    m_clock = std::move(clock);
    refresh();
}

QString ReportSourceIndicator::text() const
{
    return m_text->text();
}

QString ReportSourceIndicator::freshness() const
{
    // isHidden() tells only whether the label itself was hidden, so the answer is right even
    // before the chip is on screen, when isVisible() would still be false.
    return m_freshness->isHidden() ? QString() : m_freshness->text();
}

void ReportSourceIndicator::tap()
{
    // Does nothing for local figures or without a handler. The source is not changed here: the
    // chip switches only once setSource() is called.
    if (m_source == ReportSource::server && m_onRevert)
        m_onRevert();
}

void ReportSourceIndicator::refresh()
{
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;
    const bool server = m_source == ReportSource::server;
    const QColor ink = server ? colors.onPrimaryContainer : colors.onSurface;
    m_icon->setIcon(server ? VIcons::cloud : VIcons::phone);
    m_icon->setColor(ink);
    m_text->setText(server ? u"المصدر: السيرفر"_qs : u"المصدر: محلي"_qs);
    m_text->setThemedColor(ink, ink);
    const std::optional<QString> age = ReportFreshness::label(m_computedAt, m_clock());
    m_freshness->setText(age.value_or(QString()));
    m_freshness->setThemedColor(AppColors::withOpacity(ink, 0.7), AppColors::withOpacity(ink, 0.7));
    // A hidden label takes neither width nor spacing in the row, so the chip closes up when there
    // is no age to show.
    m_freshness->setVisible(age.has_value());
    m_close->setColor(ink);
    m_close->setVisible(server);
    setCursor(server ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(m_text->text());
    // The size policy is fixed, so the chip is as large as its size hint, which changes with the
    // texts and the hidden children; the layout around it has to ask again.
    updateGeometry();
    update();
}

void ReportSourceIndicator::showEvent(QShowEvent *event)
{
    // The age as it is when the chip comes into view.
    refresh();
    QWidget::showEvent(event);
}

void ReportSourceIndicator::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // Half a pixel in on each side keeps the antialiased edge inside the widget. A radius of half
    // the height rounds the ends fully: a chip 28 high has a box 27 high and a radius of 13.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, m_source == ReportSource::server ? colors.primaryContainer : colors.surfaceContainerHighest);
}

void ReportSourceIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the chip counts, so a press dragged off it before letting go does
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QWidget::mouseReleaseEvent(event);
}
