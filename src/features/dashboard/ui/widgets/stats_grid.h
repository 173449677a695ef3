#pragma once

#include "features/dashboard/ui/widgets/dashboard_stat_card.h"

#include <QWidget>

#include <array>

class VLoadingShimmer;

// The four figure cards in rows, 12 apart. The grid sizes them from its own width w, whatever
// the window around it holds (the sidebar included): four in a row, each (w - 36) / 4 wide,
// when that leaves a card at least 150 wide, else two, each (w - 12) / 2. While the figures
// load, four card skeletons stand in the same places.
class StatsGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int gap = 12;
    static constexpr int minFourAcross = 150;
    static constexpr int skeletonHeight = 120;

    explicit StatsGrid(QWidget *parent = nullptr);

    static int perRow(int width);
    static int cardWidth(int width);

    void showLoading();
    void showItems(const std::array<StatItem, 4> &items);
    bool isLoading() const { return m_loading; }

    DashboardStatCard *card(int index) const { return m_cards[std::size_t(index)]; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowHeight(int width) const;
    void place();

    std::array<DashboardStatCard *, 4> m_cards{};
    std::array<VLoadingShimmer *, 4> m_skeletons{};
    bool m_loading = true;
};
