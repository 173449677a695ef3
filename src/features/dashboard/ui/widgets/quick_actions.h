#pragma once

#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"

#include <QAbstractButton>

#include <functional>
#include <vector>

class QuickActionGrid;

// One shortcut of the dashboard.
struct QuickAction
{
    QString objectName;
    VIconData icon;
    QString label;
    bool primary = false;
    VIconTileTone tone = VIconTileTone::paper;
    // A printed label only: no key is bound to it.
    QString keyHint;
    std::function<void()> onTap;
};

// A shortcut tile, at least 116 high: the icon at the top, the label (two lines at most) and
// the key hint under it in small figures, always laid out left to right. The primary tile is
// filled teal with white text; the others are neutral with an outline and a tinted icon tile.
class QuickActionTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int minHeight = 116;

    QuickActionTile(QuickAction action, QWidget *parent = nullptr);

    const QuickAction &action() const { return m_action; }

    QSize sizeHint() const override { return {120, minHeight}; }
    QSize minimumSizeHint() const override { return {0, minHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuickAction m_action;
};

// "Quick Actions": New Sale (the till), Quick Receipt and Quick Payment (pushed over the
// dashboard, so closing them comes back) and New Voucher (the voucher list). Four tiles in a
// row when the card's inner width is at least 460, else two, 10 apart.
class QuickActions : public VCard
{
    Q_OBJECT

public:
    static constexpr int fourAcrossFrom = 460;
    static constexpr int gap = 10;

    explicit QuickActions(QWidget *parent = nullptr);

    static int perRow(int innerWidth) { return innerWidth >= fourAcrossFrom ? 4 : 2; }
    QuickActionTile *tile(int index) const;
    int tileCount() const;

private:
    QuickActionGrid *m_grid;
};
