#pragma once

#include "shared/widgets/list_view_mode.h"

#include <QMargins>
#include <QScrollArea>

#include <functional>
#include <optional>

class QGridLayout;
class QVBoxLayout;

// Lays out a screen's records as its chosen view mode says: a list (also for kanban), a grid of
// two or three columns, or a compact list with hairline dividers. The records are given as a
// count and a factory of item views, so a screen keeps its model and the grid only builds the
// views it shows: they are made in pages as the user scrolls towards the end.
class AdaptiveItemGrid : public QScrollArea
{
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget *(int index, QWidget *parent)>;

    // Views are built in pages of this many, and the next page when the user scrolls within
    // this many pixels of the end.
    static constexpr int pageSize = 40;
    static constexpr int loadAheadPx = 400;
    static constexpr int spacing = 10;

    AdaptiveItemGrid(ListViewModeStore &store, QString screenKey, ItemBuilder itemBuilder, QMargins padding,
                     QWidget *parent = nullptr);

    // Width-to-height ratio of a grid cell; without one, two columns are square and three are
    // 0.75 as wide as high.
    void setGridAspectRatio(std::optional<qreal> ratio);
    // The records changed: every view is built anew.
    void setItemCount(int count);
    int itemCount() const { return m_count; }

    // Keeps this layout whatever the screen key's stored mode, for a list without a mode menu.
    void setFixedMode(ListViewMode mode);

    ListViewMode mode() const { return m_mode; }
    // The layout actually used: kanban is shown as list.
    ListViewMode layoutMode() const;
    int columnCount() const;
    qreal cellAspectRatio() const;
    QMargins effectivePadding() const;
    // The views built so far, in record order.
    const QList<QWidget *> &itemViews() const { return m_views; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void buildMore();
    void buildMoreWhenNearEnd();
    void placeView(QWidget *view, int index);
    void resizeCells();

    ListViewModeStore &m_store;
    QString m_screenKey;
    ItemBuilder m_builder;
    QMargins m_padding;
    std::optional<qreal> m_aspectRatio;
    ListViewMode m_mode;
    bool m_fixed = false;
    int m_count = 0;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QWidget *> m_views;
};
