/*
 * Shows how far a batch has come, in words, in figures and as a bar. The texts are child widgets,
 * while the background and the bar are painted by hand, so setProgress() updates the labels,
 * stores the share and asks for a repaint that reads it.
 */
#include "features/reconcile/ui/widgets/reconcile_progress_banner.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_spinner.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int barHeight = 4;

} // namespace

ReconcileProgressBanner::ReconcileProgressBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reconcileProgress"));
    const AppTheme &theme = AppTheme::of(parent);
    auto *column = new QVBoxLayout(this);
    // The extra bar height at the bottom, 10 + 4 = 14, keeps the row clear of the bar that
    // paintEvent() draws there.
    column->setContentsMargins(16, 10, 16, 10 + barHeight);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new VSpinner(18, this), 0, Qt::AlignVCenter);
    m_label =
        new VText({}, AppTextStyle::fromMetrics(AppTypeScale::labelLarge, theme.colorScheme.onPrimaryContainer), this);
    m_label->setObjectName(QStringLiteral("reconcileProgressLabel"));
    // A single elided line keeps the banner's height the same however long the step's label is.
    m_label->setMaxLines(1);
    m_label->setOverflow(Qt::ElideRight);
    row->addWidget(m_label, 1);
    m_count = new VText({}, AppTextStyle::mono(13, 600, theme.colorScheme.onPrimaryContainer), this);
    m_count->setObjectName(QStringLiteral("reconcileProgressCount"));
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    column->addLayout(row);
}

qreal ReconcileProgressBanner::share(int step, int total)
{
    if (total <= 0)
        return 1.0;
    // The casts matter: 3 / 7 in integers would be 0, not about 0.43. The clamp keeps a step
    // beyond the total from drawing past the track.
    return std::clamp(qreal(step) / qreal(total), 0.0, 1.0);
}

// The figures are shown as given and just the bar is clamped, so step 9 of 7 reads "9 / 7" over a
// full bar.
void ReconcileProgressBanner::setProgress(int step, int total, const QString &label)
{
    m_label->setText(label);
    // The figures read left to right in either language, as "3 / 7".
    m_count->setText(QString::number(step) + u" / "_qs + QString::number(total));
    m_share = share(step, total);
    update();
}

QString ReconcileProgressBanner::label() const
{
    return m_label->text();
}

QString ReconcileProgressBanner::countText() const
{
    return m_count->text();
}

void ReconcileProgressBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppTheme &theme = AppTheme::of(this);
    painter.fillRect(rect(), theme.colorScheme.primaryContainer);
    const QRectF track(0, height() - barHeight, width(), barHeight);
    painter.fillRect(track, AppColors::withOpacity(theme.colorScheme.primary, 0.2));
    QRectF done = track;
    done.setWidth(track.width() * m_share);
    // In a right-to-left layout the bar grows from the right edge: at a width of 300 and a share
    // of 0.5 it covers 150 to 300.
    if (layoutDirection() == Qt::RightToLeft)
        done.moveRight(track.right());
    painter.fillRect(done, theme.colorScheme.primary);
}
