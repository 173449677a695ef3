/*
 * Lays out the reset and apply buttons of a filter sheet under a thin top line. Presses go to the
 * callbacks, while setOnReset decides whether reset has an action and setMatchCount rewrites the
 * apply label from the stored count.
 */
#include "shared/filters/ui/filter_sheet_footer.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"

#include <QHBoxLayout>
#include <QPainter>

FilterSheetFooter::FilterSheetFooter(std::function<void()> onReset, std::function<void()> onApply, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("filterSheetFooter"));
    m_reset = new VButton(ResponsiveContext::localized(this, QStringLiteral("Reset"), QStringLiteral("إعادة")),
                          VButtonVariant::outlined, VButtonSize::md, this);
    m_reset->setObjectName(QStringLiteral("filterSheetReset"));
    m_apply = new VButton(QString(), VButtonVariant::primary, VButtonSize::md, this);
    m_apply->setObjectName(QStringLiteral("filterSheetApply"));
    // The wrapper counts as an action even around an empty onApply, so that alone does not disable
    // this button.
    m_apply->setOnPressed([onApply = std::move(onApply)] {
        if (onApply)
            onApply();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_reset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Width is shared 1 to 2 when both labels fit: at 344 pixels, less 32 of margins and 12 of
    // spacing, reset gets 100 and apply 200.
    row->addWidget(m_reset, 1);
    row->addWidget(m_apply, 2);
    setOnReset(std::move(onReset));
    refreshApplyLabel();
}

void FilterSheetFooter::setOnReset(std::function<void()> onReset)
{
    // VButton is disabled exactly when it has no action.
    m_reset->setOnPressed(std::move(onReset));
}

void FilterSheetFooter::setMatchCount(int count)
{
    m_matchCount = count;
    refreshApplyLabel();
}

void FilterSheetFooter::refreshApplyLabel()
{
    QString label = ResponsiveContext::localized(this, QStringLiteral("Apply"), QStringLiteral("تطبيق"));
    // A count of 0 is still a count and gives "Apply (0)"; the bare word stands only until the
    // first count arrives.
    if (m_matchCount)
        label += QStringLiteral(" (%1)").arg(*m_matchCount);
    m_apply->setLabel(label);
}

void FilterSheetFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).colorScheme.surface);
    p.setPen(AppTheme::of(this).colorScheme.outlineVariant);
    p.drawLine(0, 0, width(), 0);
}
