#pragma once

#include "brands_table.h"

#include <QWidget>

#include <functional>

class VIconButton;

// One brand of the list: its tag, its name (the Arabic one in the Arabic interface when it has
// one; in English the Arabic name under it), and its edit and delete buttons. A click on the
// row edits too.
class BrandTile : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const Brand &)> edit;
        std::function<void(const Brand &)> remove;
    };

    BrandTile(Brand brand, Actions actions, QWidget *parent = nullptr);

    const Brand &brand() const { return m_brand; }
    // The name shown on the first line, and the one under it (empty when none).
    static QString title(const Brand &brand, bool rtl);
    static QString subtitle(const Brand &brand, bool rtl);

    VIconButton *editButton() const { return m_edit; }
    VIconButton *deleteButton() const { return m_delete; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Brand m_brand;
    Actions m_actions;
    VIconButton *m_edit;
    VIconButton *m_delete;
    bool m_pressed = false;
    bool m_hovered = false;
};
