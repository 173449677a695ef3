#include "features/brands/ui/widgets/brand_tile.h"

#include "core/theme/app_theme.h"
#include "features/brands/ui/widgets/catalogue_glyph.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

BrandTile::BrandTile(Brand brand, Actions actions, QWidget *parent)
    : QWidget(parent), m_brand(std::move(brand)), m_actions(std::move(actions)),
      m_edit(new VIconButton(VIcons::edit, ResponsiveContext::localized(parent, u"Edit"_qs, u"تعديل"_qs),
                             VButtonVariant::ghost, this)),
      m_delete(new VIconButton(VIcons::trash, ResponsiveContext::localized(parent, u"Delete"_qs, u"حذف"_qs),
                               VButtonVariant::ghost, this))
{
    setObjectName(QStringLiteral("brandTile:") + m_brand.id);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const bool rtl = ResponsiveContext::isRtl(parent ? parent : this);
    const AppTheme &theme = AppTheme::of(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 4, 10);
    row->setSpacing(12);
    row->addWidget(new CatalogueGlyph(CatalogueGlyph::Kind::tag, 22, theme.mode.text2, this), 0, Qt::AlignVCenter);

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new VText(title(m_brand, rtl), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    name->setObjectName(QStringLiteral("brandName"));
    name->setMaxLines(1);
    name->setOverflow(Qt::ElideRight);
    names->addWidget(name);
    const QString second = subtitle(m_brand, rtl);
    if (!second.isEmpty()) {
        auto *nameAr = new VText(second, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), this);
        nameAr->setObjectName(QStringLiteral("brandNameAr"));
        nameAr->setThemedColor(AppColors::muted, AppColors::darkInk2);
        nameAr->setMaxLines(1);
        nameAr->setOverflow(Qt::ElideRight);
        names->addWidget(nameAr);
    }
    row->addLayout(names, 1);

    m_edit->setObjectName(QStringLiteral("brandEdit"));
    m_edit->setOnPressed([this] {
        if (m_actions.edit)
            m_actions.edit(m_brand);
    });
    m_delete->setObjectName(QStringLiteral("brandDelete"));
    m_delete->setColor(theme.mode.error);
    m_delete->setOnPressed([this] {
        if (m_actions.remove)
            m_actions.remove(m_brand);
    });
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}

QString BrandTile::title(const Brand &brand, bool rtl)
{
    return rtl && brand.nameAr ? *brand.nameAr : brand.name;
}

QString BrandTile::subtitle(const Brand &brand, bool rtl)
{
    return !rtl && brand.nameAr ? *brand.nameAr : QString();
}

void BrandTile::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    update();
}

void BrandTile::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (tapped && m_actions.edit)
        m_actions.edit(m_brand);
}

void BrandTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void BrandTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void BrandTile::paintEvent(QPaintEvent *)
{
    if (!m_hovered && !m_pressed)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::of(this).mode.sunken);
    p.drawRoundedRect(QRectF(rect()), AppRadius::listItemBorder, AppRadius::listItemBorder);
}
