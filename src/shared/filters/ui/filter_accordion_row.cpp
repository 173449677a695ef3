#include "shared/filters/ui/filter_accordion_row.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// The body and the closing divider line up under the title: the icon box and the gap after it.
constexpr int bodyIndent = 16 + 32 + 12;
} // namespace

FilterAccordionRow::FilterAccordionRow(Options options, QWidget *parent)
    : QWidget(parent), m_header(new QWidget(this)), m_summary(new QLabel(options.summary, m_header)),
      m_chevron(new QLabel(m_header)), m_body(options.body), m_onTap(std::move(options.onTap))
{
    setObjectName(QStringLiteral("filterAccordionRow"));
    const AppTheme &theme = AppTheme::of(this);
    const QColor iconColor = options.iconColor.value_or(theme.colorScheme.primary);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header->setObjectName(QStringLiteral("filterAccordionHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *line = new QHBoxLayout(m_header);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(12);
    auto *icon = new QLabel(m_header);
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(VIcon::toPixmap(options.icon, 18, iconColor));
    QColor tint = iconColor;
    tint.setAlphaF(0.12);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tint.name(QColor::HexArgb)));
    line->addWidget(icon);
    auto *title = new QLabel(options.title, m_header);
    title->setObjectName(QStringLiteral("filterAccordionTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    line->addWidget(title);
    m_summary->setObjectName(QStringLiteral("filterAccordionSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_summary->setMinimumWidth(1);
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette muted = m_summary->palette();
    muted.setColor(QPalette::WindowText, theme.colorScheme.onSurfaceVariant);
    m_summary->setPalette(muted);
    line->addWidget(m_summary, 1);
    line->addWidget(m_chevron);
    column->addWidget(m_header);

    if (m_body) {
        auto *holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("filterAccordionBody"));
        auto *indent = new QVBoxLayout(holder);
        indent->setContentsMargins(bodyIndent, 0, 16, 12);
        indent->addWidget(m_body);
        m_body = holder;
        column->addWidget(holder);
    }
    if (!options.isLast) {
        auto *divider = new QFrame(this);
        divider->setObjectName(QStringLiteral("filterAccordionDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:%1;margin-left:%2px;")
                                   .arg(theme.colorScheme.outlineVariant.name())
                                   .arg(bodyIndent));
        column->addWidget(divider);
    }
    setExpanded(options.expanded);
}

void FilterAccordionRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    if (m_body)
        m_body->setVisible(expanded);
    refreshChevron();
}

void FilterAccordionRow::setSummary(const QString &summary)
{
    m_summary->setText(summary);
}

void FilterAccordionRow::refreshChevron()
{
    m_chevron->setPixmap(VIcon::toPixmap(m_expanded ? VIcons::chevUp : VIcons::chevDown, 18,
                                         AppTheme::of(this).colorScheme.onSurfaceVariant));
}

bool FilterAccordionRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint()) && m_onTap)
            m_onTap();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
