/*
 * Builds a card of shortcut tiles that lead to other screens. The constructor describes the
 * actions in a list, makes one tile for each and hands the grid to the card; a click on a tile
 * runs the action's onTap, which finds the router and navigates. The grid places its tiles by hand
 * in resizeEvent(), and heightForWidth() counts rows with the same QuickActions::perRow(), so the
 * height asked for fits the tiles placed.
 */
#include "features/dashboard/ui/widgets/quick_actions.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/ui/widgets/dashboard_colors.h"
#include "features/dashboard/ui/widgets/dashboard_language.h"
#include "shared/widgets/v_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

QuickActionTile::QuickActionTile(QuickAction action, QWidget *parent) : QAbstractButton(parent), m_action(std::move(action))
{
    // Reads m_action and not the parameter, which has been moved from by now.
    setObjectName(m_action.objectName);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_action.label);
    setMinimumHeight(minHeight);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action.onTap)
            m_action.onTap();
    });
}

void QuickActionTile::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the half-pixel inset keeps the frame's outer half from
    // falling outside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, AppRadius::largeTile, AppRadius::largeTile);
    QColor fill = m_action.primary ? DashboardColors::primaryTile : theme.mode.sunken;
    // While pressed, the fill moves 8 % towards white on the primary tile and towards the text
    // colour on the others.
    if (isDown())
        fill = AppColors::lerp(fill, m_action.primary ? AppColors::white : theme.mode.text, 0.08);
    painter.fillPath(frame, fill);
    if (!m_action.primary) {
        painter.setPen(QPen(underMouse() ? AppColors::withOpacity(AppColors::accent, 0.5) : theme.mode.border,
                            AppStroke::hairline));
        painter.drawPath(frame);
    }

    // Laid out left to right in either language, as the key hint reads.
    const QRectF inner = QRectF(rect()).adjusted(14, 14, -14, -12);
    const QRectF iconBox(inner.topLeft(), QSizeF(38, 38));
    QPainterPath square;
    if (m_action.primary) {
        square.addRoundedRect(iconBox, 8, 8);
        painter.fillPath(square, AppColors::withOpacity(AppColors::white, 0.18));
        VIcons::paint(painter, m_action.icon, iconBox.adjusted(9, 9, -9, -9), AppColors::white);
    } else {
        const VIconTileColors colors = VIconTile::resolve(m_action.tone, theme.brightness());
        square.addRoundedRect(iconBox, VIconTile::radiusFor(38), VIconTile::radiusFor(38));
        painter.fillPath(square, colors.background);
        VIcons::paint(painter, m_action.icon, iconBox.adjusted(9, 9, -9, -9), colors.foreground);
    }

    const QColor ink = m_action.primary ? AppColors::white : theme.mode.text;
    const QColor faint = m_action.primary ? AppColors::withOpacity(AppColors::white, 0.75) : theme.mode.text2;
    const AppTextStyle hintStyle = AppTextStyle::mono(10, 500, faint);
    const AppTextStyle labelStyle = AppTextStyle::fromMetrics(AppTypeScale::titleSmall, ink);
    const qreal hintTop = inner.bottom() - hintStyle.lineHeightPx();
    const QStringList lines =
        VText::wrapLines(m_action.label, labelStyle.font(), layoutDirection(), inner.width(), 2, Qt::ElideRight);
    const qreal labelTop = hintTop - 3 - labelStyle.lineHeightPx() * lines.size();
    VText::paintLines(painter, QRectF(inner.left(), labelTop, inner.width(), inner.bottom() - labelTop), lines,
                      labelStyle, Qt::AlignLeft, Qt::LeftToRight);
    VText::paintLines(painter, QRectF(inner.left(), hintTop, inner.width(), hintStyle.lineHeightPx()),
                      {m_action.keyHint}, hintStyle, Qt::AlignLeft, Qt::LeftToRight, Qt::LeftToRight);
}

// The tiles in rows, each (inner width - (per row - 1) × 10) / per row wide.
class QuickActionGrid : public QWidget
{
public:
    // The direction is inherited by the tiles, so they wrap and paint left to right as well, in
    // keeping with the column positions that resizeEvent() counts from the left.
    explicit QuickActionGrid(QWidget *parent) : QWidget(parent) { setLayoutDirection(Qt::LeftToRight); }

    // Holds the tiles in display order without owning them; as children of the grid they are
    // deleted with it.
    std::vector<QuickActionTile *> tiles;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Division rounded up: four tiles at three across give (4 + 3 - 1) / 3 = 2 rows, so two
        // tile heights and one gap. perRow() must be at least 1 for any width passed here. Without
        // tiles the height is 0, as the gap count is kept from going to -1.
        const int rows = (int(tiles.size()) + QuickActions::perRow(width) - 1) / QuickActions::perRow(width);
        return rows * QuickActionTile::minHeight + std::max(0, rows - 1) * QuickActions::gap;
    }
    // Before the grid has a width, the height is worked out for the hinted 480.
    QSize sizeHint() const override { return {4 * 120, heightForWidth(width() > 0 ? width() : 4 * 120)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(1, width()))}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The height depends on the width alone, so the layout is asked again only when that
        // changes; a pure height change would otherwise set off another round for nothing.
        if (event->oldSize().width() != width())
            updateGeometry();
        const int across = QuickActions::perRow(width());
        // At a width of 500 with four across and gaps of 10, a cell is (500 - 30) / 4 = 117, and
        // the 2 left over stay free at the right. The third tile then starts at 2 × 127 = 254.
        const int cell = std::max(0, (width() - (across - 1) * QuickActions::gap) / across);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const int row = int(i) / across;
            const int col = int(i) % across;
            tiles[i]->setGeometry(col * (cell + QuickActions::gap),
                                  row * (QuickActionTile::minHeight + QuickActions::gap), cell,
                                  QuickActionTile::minHeight);
        }
    }
};

QuickActions::QuickActions(QWidget *parent) : VCard(nullptr, parent), m_grid(new QuickActionGrid(nullptr))
{
    setObjectName(u"quickActions"_qs);
    setPadding(QMargins(16, 16, 16, 16));
    setTitle(DashboardLanguage::pick(parent, u"Quick Actions"_qs, u"إجراءات سريعة"_qs));
    // Returns the tap handler for a location. The inner lambda copies the string, since it
    // outlives the call that made it. The router is looked up at the time of the tap, and if none
    // is found the tap does nothing.
    const auto go = [this](const QString &location) {
        return [this, location] {
            if (Router *router = Router::of(this))
                router->go(location);
        };
    };
    const auto push = [this](const QString &name) {
        return [this, name] {
            if (Router *router = Router::of(this))
                (void)router->pushNamed(name);
        };
    };
    const auto text = [parent](const QString &english, const QString &arabic) {
        return DashboardLanguage::pick(parent, english, arabic);
    };
    // The first entry is the primary one, whose tile is painted in fixed colours and does not read
    // its tone. The key hint is only drawn as text on the tile.
    const std::vector<QuickAction> actions{
        {u"quickNewSale"_qs, VIcons::cash, text(u"New Sale"_qs, u"بيع جديد"_qs), true, VIconTileTone::paper,
         u"F2"_qs, go(u"/pos"_qs)},
        {u"quickReceipt"_qs, VIcons::arrowDown, text(u"Quick Receipt"_qs, u"سند قبض سريع"_qs), false,
         VIconTileTone::accentSoft, u"F3"_qs, push(u"quick-receipt"_qs)},
        {u"quickPayment"_qs, VIcons::arrowUp, text(u"Quick Payment"_qs, u"سند صرف سريع"_qs), false,
         VIconTileTone::dangerSoft, u"F4"_qs, push(u"quick-payment"_qs)},
        {u"quickNewVoucher"_qs, VIcons::invoice, text(u"New Voucher"_qs, u"قيد جديد"_qs), false,
         VIconTileTone::infoSoft, u"F5"_qs, go(u"/vouchers"_qs)},
    };
    // The tiles are added before the grid joins the card, because only resizeEvent() positions
    // them: one added after the last resize would stay unplaced until the next.
    for (const QuickAction &action : actions)
        m_grid->tiles.push_back(new QuickActionTile(action, m_grid));
    setChild(m_grid);
}

QuickActionTile *QuickActions::tile(int index) const
{
    // at() throws std::out_of_range for an index outside the list; a negative one turns into a
    // huge unsigned value and is caught the same way.
    return m_grid->tiles.at(std::size_t(index));
}

int QuickActions::tileCount() const
{
    return int(m_grid->tiles.size());
}
