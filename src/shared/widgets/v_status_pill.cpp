#include "shared/widgets/v_status_pill.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

constexpr qreal statusPillPaddingX = 10;
constexpr qreal statusPillPaddingY = 4;
constexpr qreal dotSize = 6;
constexpr qreal dotGap = 6;

AppTextStyle statusPillLabelStyle()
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

// The dot in the pill's coordinates, given the pill's rectangle and direction.
QRectF dotIn(const QRect &pill, bool rtl)
{
    const QRectF content = VPill::contentBox(pill, statusPillPaddingX, statusPillPaddingY);
    const qreal x = rtl ? content.right() - dotSize : content.left();
    return {x, content.center().y() - dotSize / 2, dotSize, dotSize};
}

} // namespace

// The pulsing dot as a widget of its own. It is opaque: it fills its few pixels with the pill's
// fill (one solid colour there, well inside the round ends), so a frame paints this widget alone
// and nothing of the pill or the window under it. The dot itself is drawn once, fully opaque, and
// each frame lays that image over the fill at the pulse's opacity.
class VStatusPill::PulseDot final : public QWidget
{
public:
    explicit PulseDot(QWidget *pill) : QWidget(pill)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The dot's circle in this widget's coordinates.
    void setCircle(const QRectF &circle)
    {
        if (circle == m_circle)
            return;
        m_circle = circle;
        m_image = {};
        update();
    }

    void setColors(const VStatusToneColors &colors)
    {
        if (colors == m_colors)
            return;
        if (colors.foreground != m_colors.foreground)
            m_image = {};
        m_colors = colors;
        update();
    }

    // Repaints at once, inside the frame's own wake-up, and only when the opacity shows a change.
    void setAlpha(qreal alpha)
    {
        const int alpha8 = qRound(alpha * 255);
        if (alpha8 == m_alpha8)
            return;
        m_alpha8 = alpha8;
        repaint();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colors.background);
        painter.setOpacity(m_alpha8 / 255.0);
        painter.drawImage(QPointF(0, 0), dotImage(painter.device()->devicePixelRatio()));
    }

private:
    const QImage &dotImage(qreal ratio)
    {
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (m_image.size() == pixels && m_image.devicePixelRatio() == ratio)
            return m_image;
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors.foreground);
        painter.drawEllipse(m_circle);
        return m_image;
    }

    QRectF m_circle;
    VStatusToneColors m_colors;
    int m_alpha8 = -1;
    QImage m_image;
};

VStatusPill::VStatusPill(const QString &label, VStatusTone tone, QWidget *parent)
    : QWidget(parent), m_label(label), m_tone(tone), m_clock(std::make_unique<SteadyPulseClock>()),
      m_dot(new PulseDot(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    placeDot();
    colourDot();
    m_dot->setAlpha(dotAlpha());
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
    m_dot->setAlpha(dotAlpha());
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
    const AppTextStyle style = statusPillLabelStyle();
    const qreal textWidth = QFontMetricsF(style.font()).horizontalAdvance(m_label);
    const QSizeF content(dotSize + dotGap + textWidth, std::max(dotSize, style.lineHeightPx()));
    return VPill::sizeFor(content, statusPillPaddingX, statusPillPaddingY);
}

QRect VStatusPill::dotRect() const
{
    // A pixel of slack on each side for the antialiased edge.
    return dotIn(rect(), isRightToLeft()).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void VStatusPill::placeDot()
{
    const QRect box = dotRect();
    m_dot->setGeometry(box);
    m_dot->setCircle(dotIn(rect(), isRightToLeft()).translated(-box.topLeft()));
}

void VStatusPill::colourDot()
{
    m_dot->setColors(colors());
}

void VStatusPill::paintEvent(QPaintEvent *)
{
    // The dot's widget draws the dot and the fill under it.
    const VStatusToneColors c = colors();
    QPainter painter(this);
    VPill::paint(painter, rect(), c.background);
    const QRectF content = VPill::contentBox(rect(), statusPillPaddingX, statusPillPaddingY);
    const bool rtl = isRightToLeft();
    const QRectF text = content.adjusted(rtl ? 0 : dotSize + dotGap, 0, rtl ? -(dotSize + dotGap) : 0, 0);
    VPill::paintLabel(painter, text, m_label, statusPillLabelStyle().font(), c.foreground, layoutDirection(),
                      Qt::AlignLeading);
}

void VStatusPill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDot();
}

void VStatusPill::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The palette that decides light or dark may have come with the parent the pill was put in.
    colourDot();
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
    if (event->type() == QEvent::PaletteChange) {
        colourDot();
        update();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        placeDot();
        update();
    }
    QWidget::changeEvent(event);
}

void VStatusPill::changed()
{
    // A new state redraws the whole pill, the dot's square with it.
    updateGeometry();
    update();
    colourDot();
    m_dot->update();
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
    m_dot->setAlpha(dotAlpha());
}
