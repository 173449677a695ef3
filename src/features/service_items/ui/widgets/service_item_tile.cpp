/*
 * Builds one row of the service item list, once, from the Content it is given. The constructor
 * lays out a painted badge, a text column that takes the spare width, and an end column with the
 * price over the sync mark. The tile has no setters for its content, so a new price, symbol or
 * sync state takes a new tile.
 */
#include "features/service_items/ui/widgets/service_item_tile.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/widgets/catalogue_glyph.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Shared by the badge and the mark of a synced item, so the two match.
constexpr QColor serviceTeal = QColor(0x0E, 0x8C, 0x7C);

// The wrench on its square, tinted with the service colour.
class ServiceBadge : public QWidget
{
public:
    // The painting below counts on this size: the icon is 20 wide with 10 left on either side,
    // which makes 40.
    explicit ServiceBadge(QWidget *parent) : QWidget(parent) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A copy, because only the square is drawn at a tenth of the opacity; the wrench over it
        // keeps the full colour.
        QColor tint = serviceTeal;
        tint.setAlphaF(0.10f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        VIcons::paint(p, VIcons::service, QRectF(10, 10, 20, 20), serviceTeal);
    }
};
} // namespace

// The content parameter is moved from here, so everything below reads m_content.
ServiceItemTile::ServiceItemTile(Content content, std::function<void()> onTap, QWidget *parent)
    : CatalogueRow(std::move(onTap), parent), m_content(std::move(content)), m_syncMark(nullptr)
{
    setObjectName(QStringLiteral("serviceItemTile"));
    const AppTheme &theme = AppTheme::of(this);

    auto *row = new QHBoxLayout(this);
    // The badge lines up with the search box above the rows.
    row->setContentsMargins(12, 12, 12, 12);
    // The gaps are added by hand instead, since they differ: 12 after the badge and 8 before the
    // price.
    row->setSpacing(0);
    row->addWidget(new ServiceBadge(this), 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title =
        new VText(m_content.title, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600), this);
    title->setObjectName(QStringLiteral("serviceItemTitle"));
    title->setMaxLines(1);
    title->setOverflow(Qt::ElideRight);
    texts->addWidget(title);
    // Without a code no label is made at all, so the title stands alone in the middle of the row
    // with no blank line under it.
    if (!m_content.subtitle.isEmpty()) {
        auto *subtitle =
            new VText(m_content.subtitle, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, theme.mode.text2), this);
        subtitle->setObjectName(QStringLiteral("serviceItemSubtitle"));
        subtitle->setThemedColor(AppColors::ink2, AppColors::darkInk2);
        subtitle->setMaxLines(1);
        subtitle->setOverflow(Qt::ElideRight);
        texts->addWidget(subtitle);
    }
    texts->setAlignment(Qt::AlignVCenter);
    // The stretch of 1 gives this column all the width the badge and the price leave over, so a
    // long title gives way before the price does.
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto *end = new QVBoxLayout;
    end->setSpacing(2);
    auto *price = new VText(Formatters::amount(m_content.price, 2, m_content.currencySymbol),
                            AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(700), this);
    price->setObjectName(QStringLiteral("serviceItemPrice"));
    price->setMaxLines(1);
    // Trailing rather than right, so the column follows the layout direction and mirrors in
    // Arabic.
    end->addWidget(price, 0, Qt::AlignTrailing);
    QColor muted = theme.mode.text2;
    muted.setAlphaF(0.4f);
    // The flag picks the shape and the colour together: a done cloud in full teal, or an off cloud
    // in the secondary text colour at 40% opacity.
    m_syncMark = new CatalogueGlyph(m_content.synced ? CatalogueGlyph::Kind::cloudDone : CatalogueGlyph::Kind::cloudOff,
                                    14, m_content.synced ? serviceTeal : muted, this);
    m_syncMark->setObjectName(QStringLiteral("serviceItemSyncMark"));
    end->addWidget(m_syncMark, 0, Qt::AlignTrailing);
    row->addLayout(end);
}
