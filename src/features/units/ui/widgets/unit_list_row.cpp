#include "features/units/ui/widgets/unit_list_row.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

UnitListRow::UnitListRow(const Content &content, Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)),
      m_title(new VText(content.title, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this)),
      m_delete(new VIconButton(VIcons::trash, ResponsiveContext::localized(parent, u"Delete"_qs, u"حذف"_qs),
                               VButtonVariant::ghost, this))
{
    if (m_actions.edit)
        setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 4, 10);
    row->setSpacing(12);

    auto *tile = new VIconTile(40, 20, VIconTileTone::accentSoft, this);
    tile->setDsIcon(content.icon);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setMaxLines(1);
    m_title->setOverflow(Qt::ElideRight);
    titleRow->addWidget(m_title);
    if (content.badge) {
        auto *badge = new VStatusBadge(*content.badge, VBadgeStatus::pending, VBadgeVariant::info, this);
        badge->setObjectName(QStringLiteral("rowBadge"));
        titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    if (content.subtitle) {
        auto *subtitle =
            new VText(*content.subtitle, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), this);
        subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        subtitle->setMaxLines(1);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);

    if (m_actions.edit) {
        m_edit = new VIconButton(VIcons::edit, ResponsiveContext::localized(parent, u"Edit"_qs, u"تعديل"_qs),
                                 VButtonVariant::ghost, this);
        m_edit->setObjectName(QStringLiteral("rowEditButton"));
        m_edit->setOnPressed([this] {
            // Copied: the action may rebuild the list, and this row with it.
            const auto edit = m_actions.edit;
            edit();
        });
        row->addWidget(m_edit, 0, Qt::AlignVCenter);
    }
    m_delete->setObjectName(QStringLiteral("rowDeleteButton"));
    m_delete->setColor(AppColors::danger);
    m_delete->setOnPressed([this] {
        const auto remove = m_actions.remove;
        if (remove)
            remove();
    });
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}

QString UnitListRow::title() const
{
    return m_title->text();
}

void UnitListRow::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton && m_actions.edit;
    QWidget::mousePressEvent(event);
}

void UnitListRow::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped) {
        const auto edit = m_actions.edit;
        edit();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
