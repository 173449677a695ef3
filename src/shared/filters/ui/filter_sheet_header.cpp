/*
 * Lays out the title bar of a filter sheet: a tinted filter mark, the title, a count badge and the
 * close button. The constructor builds the row and reads the theme colours once; later changes to
 * the badge come through setActiveCount, and a click on close runs the callback given at
 * construction.
 */
#include "shared/filters/ui/filter_sheet_header.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

FilterSheetHeader::FilterSheetHeader(const QString &title, int activeCount, std::function<void()> onClose,
                                     QWidget *parent)
    : QWidget(parent), m_badge(new QLabel(this)), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("filterSheetHeader"));
    const AppTheme &theme = AppTheme::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(10);

    auto *mark = new QLabel(this);
    mark->setPixmap(VIcon::toPixmap(VIcons::filter, 18, theme.colorScheme.primary));
    mark->setFixedSize(32, 32);
    mark->setAlignment(Qt::AlignCenter);
    QColor tint = theme.colorScheme.primary;
    tint.setAlphaF(0.12);
    // HexArgb keeps the 0.12 alpha in the style text; the plain colour name would leave it out and
    // paint the square solid.
    mark->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tint.name(QColor::HexArgb)));
    row->addWidget(mark);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("filterSheetTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    // The stretch gives the title the spare width, which keeps the badge and close button at the
    // far end.
    row->addWidget(titleLabel, 1);

    m_badge->setObjectName(QStringLiteral("filterSheetBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:9px;padding:1px 8px;font-weight:bold;")
                               .arg(theme.colorScheme.primary.name(), theme.colorScheme.onPrimary.name()));
    row->addWidget(m_badge);

    m_close->setObjectName(QStringLiteral("filterSheetClose"));
    m_close->setAutoRaise(true);
    m_close->setIcon(VIcon::toIcon(VIcons::close, theme.colorScheme.onSurfaceVariant));
    m_close->setToolTip(ResponsiveContext::localized(this, QStringLiteral("Close"), QStringLiteral("إغلاق")));
    // An empty onClose makes the click do nothing.
    connect(m_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    row->addWidget(m_close);
    setActiveCount(activeCount);
}

// The text is set even when the badge ends up hidden: 3 shows a badge reading 3, while 0 or less
// hides it.
void FilterSheetHeader::setActiveCount(int count)
{
    m_badge->setText(QString::number(count));
    m_badge->setVisible(count > 0);
}
