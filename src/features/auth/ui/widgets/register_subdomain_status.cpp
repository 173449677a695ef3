/*
 * Shows one of four marks in a widget of fixed size, so the field's layout does not shift as the
 * mark changes. markFor() turns the state of a check into a mark, and setMark() stores it and runs
 * the spin animation only while checking. The animation's value is the angle paintEvent() draws
 * from.
 */
#include "features/auth/ui/widgets/register_subdomain_status.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icons.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int spinPeriodMs = 1000;
}

RegisterSubdomainStatus::RegisterSubdomainStatus(QWidget *parent) : QWidget(parent), m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("registerSubdomainStatus"));
    setFixedSize(gap + edge, edge);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(spinPeriodMs);
    // Repeats until stopped; setMark() does that as soon as the mark is no longer checking.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// A running check wins over an earlier answer, so an old result is not shown while a new one is
// awaited.
RegisterSubdomainStatus::Mark RegisterSubdomainStatus::markFor(bool checking, const std::optional<bool> &answer)
{
    if (checking)
        return Mark::checking;
    if (!answer)
        return Mark::none;
    return *answer ? Mark::free : Mark::taken;
}

void RegisterSubdomainStatus::setMark(Mark mark)
{
    if (mark == m_mark)
        return;
    m_mark = mark;
    if (mark == Mark::checking)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void RegisterSubdomainStatus::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark keeps to the end of the field; the gap faces the text.
    const QRectF box(layoutDirection() == Qt::RightToLeft ? 0 : gap, 0, edge, edge);
    switch (m_mark) {
    case Mark::none:
        return;
    case Mark::checking: {
        QPen pen(AppColors::accent, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // drawArc() counts in sixteenths of a degree, anticlockwise when positive. An angle of 90
        // becomes a start of -1440, so the arc turns clockwise; it covers 270 degrees and leaves a
        // quarter open.
        const int start = int(m_spin->currentValue().toReal() * 16);
        painter.drawArc(box.adjusted(2, 2, -2, -2), -start, 270 * 16);
        return;
    }
    case Mark::free:
        VIcons::paint(painter, VIcons::check, box, AppColors::accent, 2.0);
        return;
    case Mark::taken:
        VIcons::paint(painter, VIcons::close, box, AppTheme::of(this).mode.error, 2.0);
        return;
    }
}
