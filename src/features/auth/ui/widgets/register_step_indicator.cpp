/*
 * Paints the progress of a numbered sequence and fades between two states of it. setCurrent()
 * keeps the step just left in m_previous and starts two animations, one for the bars and one for
 * the circles. These carry no colours: they only trigger repaints, and paintEvent() reads their
 * progress and mixes the colour each step had with the one it has now. The number of steps is the
 * number of labels, so an empty list paints nothing.
 */
#include "features/auth/ui/widgets/register_step_indicator.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

RegisterStepIndicator::RegisterStepIndicator(int current, QStringList labels, QWidget *parent)
    : QWidget(parent), m_current(current), m_previous(current), m_labels(std::move(labels))
{
    setObjectName(QStringLiteral("registerStepIndicator"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Calling it with the step already shown does nothing, so a running fade is not restarted.
// Otherwise the new fade begins at the full colours of the step just left.
void RegisterStepIndicator::setCurrent(int current)
{
    if (current == m_current)
        return;
    m_previous = m_current;
    m_current = current;
    // The loop goes over the addresses of the two members so that it can null them as well as
    // schedule the old animations for deletion.
    for (QVariantAnimation **animation : {&m_bars, &m_circles}) {
        if (*animation)
            (*animation)->deleteLater();
        *animation = nullptr;
    }
    m_bars = AppMotion::makeAnimation(this, barDuration, QEasingCurve::InOutCubic);
    m_circles = AppMotion::makeAnimation(this, circleDuration, QEasingCurve::InOutCubic);
    for (QVariantAnimation *animation : {m_bars, m_circles}) {
        // The value itself is not passed on; update() only schedules a paint, which fetches it
        // through progressOf().
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        animation->start();
    }
    update();
}

void RegisterStepIndicator::setLabels(const QStringList &labels)
{
    m_labels = labels;
    updateGeometry();
    update();
}

// With current 2, steps 0 and 1 are done, 2 is current and 3 is pending. It takes the current step
// as an argument so that paintEvent() can ask about m_previous as well as m_current.
RegisterStepIndicator::StepState RegisterStepIndicator::stateAt(int index, int current)
{
    if (index < current)
        return StepState::done;
    return index == current ? StepState::current : StepState::pending;
}

QColor RegisterStepIndicator::barColor(StepState state) const
{
    switch (state) {
    case StepState::done:
        return AppColors::accent;
    case StepState::current:
        return AppColors::withOpacity(AppColors::accent, 0.5);
    case StepState::pending:
        // Pending leaves the switch for the return below, where the colour comes from the theme
        // and so is looked up at each paint.
        break;
    }
    return AppTheme::of(this).colorScheme.outlineVariant;
}

QColor RegisterStepIndicator::circleFill(StepState state) const
{
    switch (state) {
    case StepState::done:
        return AppColors::accent;
    case StepState::current:
        return AppColors::withOpacity(AppColors::accent, 0.12);
    case StepState::pending:
        break;
    }
    return AppTheme::of(this).mode.sunken;
}

QColor RegisterStepIndicator::circleBorder(StepState state) const
{
    return state == StepState::pending ? AppTheme::of(this).mode.border : AppColors::accent;
}

// Used for the number in the circle. Done steps draw a check mark in its place, so in painting
// only the current and pending colours matter.
QColor RegisterStepIndicator::inkColor(StepState state) const
{
    return state == StepState::pending ? AppTheme::of(this).mode.text2 : AppColors::accent;
}

// No animation, or one that has ended, counts as complete, which gives the settled colours of
// m_current. This covers the first paint too, before any step change.
qreal RegisterStepIndicator::progressOf(const QVariantAnimation *animation) const
{
    if (!animation || animation->state() != QAbstractAnimation::Running)
        return 1.0;
    return animation->currentValue().toReal();
}

// Three steps ask for 3 * (36 + 48) = 252 in width. The height is 4 + 16 + 36 + 6 = 62 plus one
// label line, rounded up.
QSize RegisterStepIndicator::sizeHint() const
{
    const qreal labelLine = AppTextStyle::sans(labelSize, 400).lineHeightPx();
    return {count() * (circleSize + 48), barHeight + rowGap + circleSize + labelGap + int(std::ceil(labelLine))};
}

// Narrow enough for the circles to touch, 108 for three steps; labels are elided to fit, but the
// height cannot shrink.
QSize RegisterStepIndicator::minimumSizeHint() const
{
    return {count() * circleSize, sizeHint().height()};
}

void RegisterStepIndicator::paintEvent(QPaintEvent *)
{
    const int n = count();
    if (n == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal barProgress = progressOf(m_bars);
    const qreal circleProgress = progressOf(m_circles);
    // Mixes a step's colour under m_previous with its colour under m_current. Going from step 0 to
    // 2, step 1 fades straight from pending to done.
    auto blend = [this](auto colorOf, int index, qreal t) {
        return AppColors::lerp(colorOf(stateAt(index, m_previous)), colorOf(stateAt(index, m_current)), t);
    };

    // Bars: n equal shares of the width, barGap apart.
    const qreal barWidth = (width() - barGap * (n - 1)) / qreal(n);
    // At width 306 with three steps each bar is (306 - 6) / 3 = 100 wide, and they start at 0, 103
    // and 206. Right to left, step 0 takes slot 2, so the row fills from the right.
    for (int i = 0; i < n; ++i) {
        const int slot = rtl ? n - 1 - i : i;
        const QRectF bar(slot * (barWidth + barGap), 0, barWidth, barHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(blend([this](StepState s) { return barColor(s); }, i, barProgress));
        painter.drawRoundedRect(bar, barHeight / 2.0, barHeight / 2.0);
    }

    // Circles and labels: n equal columns.
    const qreal column = width() / qreal(n);
    const qreal circleTop = barHeight + rowGap;
    for (int i = 0; i < n; ++i) {
        const int slot = rtl ? n - 1 - i : i;
        // Taken from m_current alone: the border width, the check mark or number and the label
        // weight switch at once, while the circle's fill and border colours fade.
        const StepState state = stateAt(i, m_current);
        const qreal centreX = slot * column + column / 2;
        const bool current = state == StepState::current;
        const qreal borderWidth = current ? 2.0 : 1.0;
        const QRectF circle(centreX - circleSize / 2.0, circleTop, circleSize, circleSize);
        painter.setBrush(blend([this](StepState s) { return circleFill(s); }, i, circleProgress));
        painter.setPen(QPen(blend([this](StepState s) { return circleBorder(s); }, i, circleProgress), borderWidth));
        // A stroke is centred on its outline, so the ellipse is drawn in by half the border. A
        // border of 2 gives an ellipse of 34 whose outer edge is still 36, the same as for a
        // border of 1.
        painter.drawEllipse(circle.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2));

        if (state == StepState::done) {
            const qreal icon = 18;
            VIcons::paint(painter, VIcons::check,
                          QRectF(centreX - icon / 2, circle.center().y() - icon / 2, icon, icon), AppColors::white,
                          2.0);
        } else {
            QFont font = AppTextStyle::sans(14, current ? 700 : 500).font();
            painter.setFont(font);
            painter.setPen(inkColor(state));
            painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        }

        const AppTextStyle labelStyle = AppTextStyle::sans(labelSize, current ? 700 : 400);
        const QFont labelFont = labelStyle.font();
        painter.setFont(labelFont);
        painter.setPen(current ? AppColors::accent : AppTheme::of(this).mode.text);
        // Two pixels are kept free on each side so that neighbouring labels stay at least 4 apart:
        // a column of 102 leaves 98 for the text, and a longer label ends in an ellipsis.
        const QRectF labelBox(slot * column + 2, circle.bottom() + labelGap, column - 4, labelStyle.lineHeightPx());
        const QString shown = QFontMetricsF(labelFont).elidedText(m_labels.value(i), Qt::ElideRight, labelBox.width());
        painter.drawText(labelBox, Qt::AlignCenter, shown);
    }
}

void RegisterStepIndicator::changeEvent(QEvent *event)
{
    // Theme colours and slot order are read in paintEvent(), so neither change needs anything
    // recomputed here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
