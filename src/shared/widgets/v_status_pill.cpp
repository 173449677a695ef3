#include "shared/widgets/v_status_pill.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

constexpr qreal paddingX = 10;
constexpr qreal paddingY = 4;
constexpr qreal dotSize = 6;
constexpr qreal dotGap = 6;

AppTextStyle labelStyle()
{
    return AppTextStyle::sans(11, 600).withLineHeight(1.2);
}

// The neutral tone's dark fill sits between the dark card and the dark line.
const QColor neutralDarkFill = app_colors_detail::argb(0xFF2C2823);

class SteadyPulseClock final : public VPulseClock
{
public:
    std::chrono::milliseconds now() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }

    void start(std::chrono::milliseconds interval, std::function<void()> frame) override
    {
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(frame));
        // A coarse timer lets the system fold these wake-ups into others.
        m_timer.setTimerType(Qt::CoarseTimer);
        m_timer.start(interval);
    }

    void stop() override { m_timer.stop(); }
    bool isRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

VStatusPill::VStatusPill(const QString &label, VStatusTone tone, QWidget *parent)
    : QWidget(parent), m_label(label), m_tone(tone), m_clock(std::make_unique<SteadyPulseClock>())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

VStatusPill::~VStatusPill()
{
    m_clock->stop();
}

void VStatusPill::setPulseClock(std::unique_ptr<VPulseClock> clock)
{
    m_clock->stop();
    m_clock = std::move(clock);
    m_pulseStarted = false;
    m_pulseTime = {};
    startPulseIfStopped();
}

void VStatusPill::setLabel(const QString &label)
{
    m_label = label;
    changed();
}

void VStatusPill::setTone(VStatusTone tone)
{
    m_tone = tone;
    changed();
}

VStatusToneColors VStatusPill::colors(VStatusTone tone, bool dark)
{
    switch (tone) {
    case VStatusTone::ok:
        return dark ? VStatusToneColors{AppColors::accentSoftDark, AppColors::accentBright}
                    : VStatusToneColors{AppColors::accentSoft, AppColors::accentDeep};
    case VStatusTone::warn:
        return dark ? VStatusToneColors{AppColors::warnSoftDark, AppColors::warnBright}
                    : VStatusToneColors{AppColors::warnSoft, AppColors::warn};
    case VStatusTone::danger:
        return dark ? VStatusToneColors{AppColors::dangerSoftDark, AppColors::dangerBright}
                    : VStatusToneColors{AppColors::dangerSoft, AppColors::danger};
    case VStatusTone::info:
        return dark ? VStatusToneColors{AppColors::infoSoftDark, AppColors::infoBright}
                    : VStatusToneColors{AppColors::infoSoft, AppColors::info};
    case VStatusTone::neutral:
        return dark ? VStatusToneColors{neutralDarkFill, AppColors::darkInk2}
                    : VStatusToneColors{AppColors::paper2, AppColors::ink2};
    }
    return {AppColors::paper2, AppColors::ink2};
}

VStatusToneColors VStatusPill::colors() const
{
    return colors(m_tone, AppTheme::brightnessOf(this) == Brightness::Dark);
}

qreal VStatusPill::dotAlphaAt(qreal cycle)
{
    const qreal v = std::clamp(cycle, 0.0, 1.0);
    const qreal t = v < 0.5 ? 2 * v : 2 * (1 - v);
    return 0.4 + 0.6 * t;
}

qreal VStatusPill::dotAlpha() const
{
    return dotAlphaAt(qreal(m_pulseTime.count()) / qreal(pulsePeriod.count()));
}

QSize VStatusPill::sizeHint() const
{
    const AppTextStyle style = labelStyle();
    const qreal textWidth = QFontMetricsF(style.font()).horizontalAdvance(m_label);
    const QSizeF content(dotSize + dotGap + textWidth, std::max(dotSize, style.lineHeightPx()));
    return VPill::sizeFor(content, paddingX, paddingY);
}

QRect VStatusPill::dotRect() const
{
    const QRectF content = VPill::contentBox(rect(), paddingX, paddingY);
    const qreal x = isRightToLeft() ? content.right() - dotSize : content.left();
    const QRectF dot(x, content.center().y() - dotSize / 2, dotSize, dotSize);
    // A pixel of slack on each side for the antialiased edge.
    return dot.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void VStatusPill::paintEvent(QPaintEvent *event)
{
    const VStatusToneColors c = colors();
    const AppTextStyle style = labelStyle();
    QPainter painter(this);
    VPill::paint(painter, rect(), c.background);

    const QRectF content = VPill::contentBox(rect(), paddingX, paddingY);
    const bool rtl = isRightToLeft();
    const QRectF dot(rtl ? content.right() - dotSize : content.left(), content.center().y() - dotSize / 2, dotSize,
                     dotSize);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(c.foreground, dotAlpha()));
    painter.drawEllipse(dot);
    // A pulse frame asks for the dot alone; laying out the label would be thrown away by the clip.
    if (dotRect().contains(event->rect()))
        return;

    const QRectF text = content.adjusted(rtl ? 0 : dotSize + dotGap, 0, rtl ? -(dotSize + dotGap) : 0, 0);
    VPill::paintLabel(painter, text, m_label, style.font(), c.foreground, layoutDirection(), Qt::AlignLeading);
}

void VStatusPill::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startPulseIfStopped();
}

void VStatusPill::hideEvent(QHideEvent *event)
{
    // Hidden also when an ancestor is hidden or the window is minimised: nothing of the dot is seen.
    m_clock->stop();
    QWidget::hideEvent(event);
}

void VStatusPill::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

void VStatusPill::changed()
{
    updateGeometry();
    update();
    // Also where a pulse stopped by motion turned off picks up again.
    startPulseIfStopped();
}

void VStatusPill::startPulseIfStopped()
{
    if (m_clock->isRunning() || !isVisible() || !AppMotion::enabled())
        return;
    if (!m_pulseStarted) {
        m_pulseOrigin = m_clock->now();
        m_pulseStarted = true;
    }
    m_clock->start(pulseFrameInterval, [this] { pulseFrame(); });
}

void VStatusPill::pulseFrame()
{
    if (!AppMotion::enabled()) {
        m_clock->stop();
        return;
    }
    const auto elapsed = std::max(std::chrono::milliseconds{0}, m_clock->now() - m_pulseOrigin);
    m_pulseTime = elapsed % pulsePeriod;
    update(dotRect());
}
