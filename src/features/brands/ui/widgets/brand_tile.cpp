/*
 * Shows one brand as a row whose visible parts sit in a content widget that can slide sideways
 * over the tile. Press, move and release events decide between a click, left to CatalogueRow, and
 * a drag, handled here. The drag distance is the shared state: moving sets it, placeContent shifts
 * the content by it, and painting draws the uncovered band from it. Edits and deletions are only
 * reported through the two callbacks, either of which may be empty.
 */
#include "features/brands/ui/widgets/brand_tile.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

BrandTile::BrandTile(Brand brand, Actions actions, QWidget *parent)
    : CatalogueRow(
          [this] {
              // The base class is built before the members, so this lambda may only touch them
              // later, when the row is clicked.
              if (m_actions.edit)
                  m_actions.edit(m_brand);
          },
          parent),
      m_brand(std::move(brand)), m_content(new QWidget(this)), m_actions(std::move(actions)),
      m_edit(new VIconButton(VIcons::edit, ResponsiveContext::localized(parent, u"Edit"_qs, u"تعديل"_qs),
                             VButtonVariant::ghost, m_content)),
      m_delete(new VIconButton(VIcons::trash, ResponsiveContext::localized(parent, u"Delete"_qs, u"حذف"_qs),
                               VButtonVariant::ghost, m_content))
{
    setObjectName(QStringLiteral("brandTile:") + m_brand.id);
    // The direction is read once, here, and picks the texts below, so a tile does not change its
    // names if the direction changes later.
    const bool rtl = ResponsiveContext::isRtl(parent ? parent : this);
    const AppTheme &theme = AppTheme::of(this);

    // The row's own layout keeps the tile's height; the content slides over it.
    auto *holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(m_content);
    auto *row = new QHBoxLayout(m_content);
    // The tag lines up with the search box above the rows.
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(new VIcon(VIcons::brand, 22, theme.mode.text2, m_content), 0, Qt::AlignVCenter);

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new VText(title(m_brand, rtl), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), m_content);
    name->setObjectName(QStringLiteral("brandName"));
    name->setMaxLines(1);
    name->setOverflow(Qt::ElideRight);
    names->addWidget(name);
    const QString second = subtitle(m_brand, rtl);
    if (!second.isEmpty()) {
        auto *nameAr =
            new VText(second, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), m_content);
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
    // With an Arabic name, the right-to-left title is that name and the subtitle is empty. Without
    // one, both directions show the plain name alone.
    return rtl && brand.nameAr ? *brand.nameAr : brand.name;
}

QString BrandTile::subtitle(const Brand &brand, bool rtl)
{
    return !rtl && brand.nameAr ? *brand.nameAr : QString();
}

void BrandTile::mousePressEvent(QMouseEvent *event)
{
    CatalogueRow::mousePressEvent(event);
    m_pressAt = event->position();
    m_swiping = false;
}

void BrandTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!isPressed() && !m_swiping)
        return;
    // Towards the start: leftwards in English, rightwards in Arabic.
    const qreal moved = event->position().x() - m_pressAt.x();
    // Makes the distance positive towards the start in both directions. Pressed at x 200 and moved
    // to 150, a left-to-right tile gets 50, a right-to-left one -50.
    const qreal towardsStart = layoutDirection() == Qt::RightToLeft ? moved : -moved;
    if (!m_swiping && towardsStart > 8) {
        // A drag, not a tap.
        m_swiping = true;
        // Drops the base class's press so that the drag does not also count as a click. From here
        // m_swiping, not isPressed, lets further moves through.
        cancelPress();
    }
    if (!m_swiping)
        return;
    // Dragging back beyond the starting point stops at 0, and the content never slides further
    // than the tile's width. The drag itself lasts until release, so coming back to 0 does not
    // turn it into a click.
    m_swipe = std::clamp(int(towardsStart), 0, width());
    placeContent();
    update();
}

void BrandTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_swiping) {
        CatalogueRow::mouseReleaseEvent(event);
        return;
    }
    // The distance is judged before it is reset below: letting go at 96 asks for the deletion, at
    // 95 it does not.
    const bool swiped = event->button() == Qt::LeftButton && m_swipe >= swipeDistance;
    m_swiping = false;
    m_swipe = 0;
    placeContent();
    update();
    // The tile is already back at rest when the callback runs, so a deletion that is then declined
    // leaves nothing to undo.
    if (swiped && m_actions.remove)
        m_actions.remove(m_brand);
}

void BrandTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout gives the content the tile's whole area on a resize, so the current shift has to
    // be applied again.
    placeContent();
}

void BrandTile::placeContent()
{
    const int shift = layoutDirection() == Qt::RightToLeft ? m_swipe : -m_swipe;
    m_content->setGeometry(rect().translated(shift, 0));
}

void BrandTile::paintEvent(QPaintEvent *event)
{
    if (m_swipe == 0) {
        CatalogueRow::paintEvent(event);
        return;
    }
    // The band the slide uncovers at the end side, with its bin.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // On a left-to-right tile 400 wide dragged by 100, the band covers x 300 to 400; on a
    // right-to-left one it covers 0 to 100.
    const QRectF band = rtl ? QRectF(0, 0, m_swipe, height()) : QRectF(width() - m_swipe, 0, m_swipe, height());
    p.setBrush(AppTheme::of(this).mode.error);
    p.drawRoundedRect(band, AppRadius::listItemBorder, AppRadius::listItemBorder);
    const int edge = 22;
    // The bin keeps a fixed place 20 from the end edge, whatever the drag: at width 400 its x is
    // 358, or 20 from right to left.
    const int x = rtl ? 20 : width() - 20 - edge;
    VIcons::paint(p, VIcons::trash, QRectF(x, (height() - edge) / 2.0, edge, edge), AppColors::white);
}
