#pragma once

#include "brands_table.h"

#include "shared/widgets/catalogue_row.h"

#include <functional>

class VIconButton;

// One brand of the list: its tag, its name (the Arabic one in the Arabic interface when it has
// one; in English the Arabic name under it), and its edit and delete buttons. A click on the
// row edits too; dragging the row from its end towards its start uncovers a red band with a
// bin, and letting go past swipeDistance asks to delete, as the bin does. The row itself always
// slides back: only the deletion removes it.
class BrandTile : public CatalogueRow
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const Brand &)> edit;
        std::function<void(const Brand &)> remove;
    };

    // How far the row must be dragged towards its start to ask for the deletion.
    static constexpr int swipeDistance = 96;

    BrandTile(Brand brand, Actions actions, QWidget *parent = nullptr);

    const Brand &brand() const { return m_brand; }
    // The name shown on the first line, and the one under it (empty when none).
    static QString title(const Brand &brand, bool rtl);
    static QString subtitle(const Brand &brand, bool rtl);

    VIconButton *editButton() const { return m_edit; }
    VIconButton *deleteButton() const { return m_delete; }
    // How far the row is dragged now, towards its start (0 at rest).
    int swipeOffset() const { return m_swipe; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeContent();

    Brand m_brand;
    QWidget *m_content;
    Actions m_actions;
    VIconButton *m_edit;
    VIconButton *m_delete;
    QPointF m_pressAt;
    int m_swipe = 0;
    bool m_swiping = false;
};
