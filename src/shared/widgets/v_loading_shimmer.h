#pragma once

#include "core/theme/app_colors.h"

#include <QRectF>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QVariantAnimation;

// The layouts a skeleton can stand in for.
enum class VShimmerType { list, grid, card };

// Grey placeholder shapes shown while a list, a grid or a card loads, swept by a lighter band
// from left to right (in both reading directions) once a period, for as long as the skeleton is
// on screen. It takes at most the height of its content and never scrolls, so it can sit inside a
// page that does; where there is less room it is cut off at the bottom.
class VLoadingShimmer : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds period{1400};
    static constexpr qreal listRowHeight = 72;
    static constexpr qreal cardHeight = 160;

    struct Shape
    {
        QRectF rect;
        qreal radius;
    };

    VLoadingShimmer(VShimmerType type, int itemCount, std::optional<qreal> itemHeight = std::nullopt,
                    QWidget *parent = nullptr);
    ~VLoadingShimmer() override;

    VShimmerType type() const { return m_type; }
    int itemCount() const { return m_itemCount; }
    std::optional<qreal> itemHeight() const { return m_itemHeight; }

    static QColor baseColor(Brightness brightness);
    static QColor highlightColor(Brightness brightness);

    // The placeholder shapes at this width, laid out in the widget's reading direction.
    std::vector<Shape> shapesAt(qreal width) const;
    // How far the band has swept, 0 (off the left edge) to 1 (off the right edge).
    qreal phase() const;
    // The sweep; it runs while the skeleton is shown.
    QVariantAnimation *sweep() const { return m_sweep; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal rowHeight() const;
    // The edge of a grid cell's width and height at this widget width.
    QSizeF gridCell(qreal width) const;

    VShimmerType m_type;
    int m_itemCount;
    std::optional<qreal> m_itemHeight;
    QVariantAnimation *m_sweep = nullptr;
};
