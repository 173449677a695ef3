#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row from the start edge and wraps to a new line when the next item
// would not fit, like words in a paragraph; mirrored in right-to-left layouts. Every item keeps
// its own size hint (an item wider than the whole line gets the line). Chip clouds use it.
class VWrapLayout : public QLayout
{
public:
    explicit VWrapLayout(QWidget *parent = nullptr, int spacing = 6, int runSpacing = 6);
    ~VWrapLayout() override;

    // The gap between items on a line, and between lines.
    int spacing() const override { return m_spacing; }
    void setSpacing(int spacing) override;
    int runSpacing() const { return m_runSpacing; }
    void setRunSpacing(int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (or only measures, when `apply` is false) and returns the
    // height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_runSpacing;
    int m_laidOutWidth = 0;
};
