/*
 * Places four cards, or four skeletons, in one or two rows worked out from the grid's own width.
 * Both sets are made once and share the same boxes; loading and showing only swap which set is
 * visible. The size hints and place() use the same column, width and height functions, so the
 * height asked for is the height filled.
 */
#include "features/dashboard/ui/widgets/stats_grid.h"

#include "shared/widgets/v_loading_shimmer.h"

#include <QResizeEvent>

#include <algorithm>

StatsGrid::StatsGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"statsGrid"_qs);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        m_cards[i] = new DashboardStatCard(this);
        m_cards[i]->setObjectName(u"statCard%1"_qs.arg(i + 1));
        m_skeletons[i] = new VLoadingShimmer(VShimmerType::card, 1, skeletonHeight, this);
        m_skeletons[i]->setObjectName(u"statSkeleton%1"_qs.arg(i + 1));
    }
    showLoading();
}

int StatsGrid::perRow(int width)
{
    // At width 636 a card would get (636 - 36) / 4 = 150, so four fit; at 635 the division gives
    // 149 and the grid goes to two.
    return (width - 3 * gap) / 4 >= minFourAcross ? 4 : 2;
}

int StatsGrid::cardWidth(int width)
{
    const int across = perRow(width);
    // Two across at width 400 gives (400 - 12) / 2 = 194; at width 5 the sum is negative and
    // becomes 0.
    return std::max(0, (width - (across - 1) * gap) / across);
}

void StatsGrid::showLoading()
{
    m_loading = true;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->hide();
        m_skeletons[i]->show();
    }
    updateGeometry();
    // Called directly, since updateGeometry() only informs the parent layout and no resize event
    // comes when the size stays the same.
    place();
}

void StatsGrid::showItems(const std::array<StatItem, 4> &items)
{
    m_loading = false;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setItem(items[i]);
        m_skeletons[i]->hide();
        m_cards[i]->show();
    }
    updateGeometry();
    place();
}

// The tallest card sets the height of each row, so cards side by side end on one line.
int StatsGrid::rowHeight(int width) const
{
    if (m_loading)
        return skeletonHeight;
    const int w = cardWidth(width);
    int high = DashboardStatCard::minHeight;
    for (const DashboardStatCard *card : m_cards)
        high = std::max(high, card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height());
    return high;
}

int StatsGrid::heightForWidth(int width) const
{
    // Four cards make one row or two; loading with two across needs 2 * 120 + 12 = 252.
    const int rows = int(m_cards.size()) / perRow(width);
    return rows * rowHeight(width) + (rows - 1) * gap;
}

QSize StatsGrid::sizeHint() const
{
    // Before it has a width, the grid asks for 4 * 150 + 36 = 636, the narrowest that holds four
    // across.
    const int w = width() > 0 ? width() : 4 * minFourAcross + 3 * gap;
    return {w, heightForWidth(w)};
}

QSize StatsGrid::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(width(), 1))};
}

void StatsGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Height follows from width alone, so a change of height only does not trouble the layout
    // again.
    if (event->oldSize().width() != width())
        updateGeometry();
    place();
}

void StatsGrid::place()
{
    const int w = width();
    const int across = perRow(w);
    const int cell = cardWidth(w);
    const int high = rowHeight(w);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const int row = int(i) / across;
        const int col = int(i) % across;
        // Two across at width 400, the first card sits at x = 0, or mirrored at 400 - 0 - 194 =
        // 206.
        int x = col * (cell + gap);
        if (rtl)
            x = w - x - cell;
        const QRect box(x, row * (high + gap), cell, high);
        m_cards[i]->setGeometry(box);
        m_skeletons[i]->setGeometry(box);
    }
}
