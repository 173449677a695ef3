/*
 * Builds the buttons that start a fix of many differences and keeps them usable at different
 * widths. The constructor decides from the report which parts exist, and the member pointers of
 * absent parts stay null, which the other methods check. Presses go straight to the two callbacks;
 * `setBusy` locks the buttons, and each resize chooses their direction again.
 */
#include "features/reconcile/ui/widgets/reconcile_action_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/divergence_colors.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_button_row.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

// Counts by severity alone, whatever fix is suggested, and passes over the whole report on each
// call.
qint64 ReconcileActionBar::fixableCount(const DivergenceReport &report)
{
    return qint64(std::count_if(report.divergences.begin(), report.divergences.end(),
                                [](const DivergencePtr &d) { return d->severity != DivergenceSeverity::manual; }));
}

ReconcileActionBar::ReconcileActionBar(const DivergenceReport &report, bool busy, std::function<void()> onFixSafe,
                                       std::function<void()> onFixAll, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reconcileActionBar"));
    const qint64 fixable = fixableCount(report);
    // With nothing to fix the bar has no layout and no buttons, even if manual differences remain.
    if (fixable == 0) {
        hide();
        return;
    }
    const ReconcileWords words(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(6);
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row = row;
    row->setSpacing(10);
    // This count comes from the summary, while `fixable` is counted from the list itself.
    const qint64 safe = report.summary.safeAutoFixable;
    if (safe > 0) {
        m_safe = new VButton(words.fixSafe(safe), VButtonVariant::outlined, VButtonSize::md, this);
        m_safe->setObjectName(QStringLiteral("reconcileFixSafe"));
        m_safe->setDsIcon(VIcons::shield);
        m_safe->setFullWidth(true);
        m_safe->setOnPressed(std::move(onFixSafe));
        row->addWidget(m_safe);
    }
    m_all = new VButton(words.fixAll(fixable), VButtonVariant::danger, VButtonSize::md, this);
    m_all->setObjectName(QStringLiteral("reconcileFixAll"));
    m_all->setDsIcon(VIcons::service);
    m_all->setFullWidth(true);
    m_all->setOnPressed(std::move(onFixAll));
    row->addWidget(m_all);
    column->addLayout(row);
    // What is not fixable is manual: 12 differences with 9 fixable leave 3 for this line.
    const qint64 manual = qint64(report.divergences.size()) - fixable;
    if (manual > 0) {
        m_manual = new VText(words.manualLeft(manual),
                             AppTextStyle::fromMetrics(AppTypeScale::labelSmall, DivergenceColors::red), this);
        m_manual->setObjectName(QStringLiteral("reconcileManualLine"));
        column->addWidget(m_manual);
    }
    // Comes last because it acts on buttons that must already exist.
    setBusy(busy);
}

void ReconcileActionBar::setBusy(bool busy)
{
    if (m_safe)
        m_safe->setEnabled(!busy);
    if (m_all) {
        m_all->setEnabled(!busy);
        m_all->setLoading(busy);
    }
}

void ReconcileActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void ReconcileActionBar::placeButtons()
{
    // A single button needs no choice of direction. The check also covers the hidden bar, where
    // `layout()` is null and must not be used below.
    if (!m_row || !m_safe)
        return;
    // The row is shared by what each label needs; when both labels cannot stand whole side by
    // side, the buttons stand one over the other rather than cut their labels.
    const QMargins margins = layout()->contentsMargins();
    // At a width of 400 the side margins of 16 leave 368 pixels for both buttons and the spacing
    // between them.
    const bool fits = VButtonRow::fitsSideBySide(
        {m_safe, m_all}, m_row->spacing(), width() - margins.left() - margins.right(), VButtonRow::Shares::byLabel);
    m_row->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ReconcileActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppTheme &theme = AppTheme::of(this);
    // The bar fills its own background, so what lies under it does not show between the buttons.
    painter.fillRect(rect(), theme.mode.surface);
    painter.setPen(theme.mode.border);
    painter.drawLine(rect().topLeft(), rect().topRight());
}
