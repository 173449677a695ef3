#pragma once

#include "shared/widgets/v_icons.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VIcon;
class VIconButton;
class VText;

// One row of the units or the conversions list: an icon, a title on one line, a muted line under
// it and a tinted badge after the title when given, then an edit button (when the row can be
// edited) and a delete button. A tap on the row does what the edit button does. Dragging the row
// from its end side towards its start uncovers a red band with a bin; let go far enough and it
// asks for the deletion as the delete button does. The drag itself removes nothing: the row
// springs back.
class UnitListRow : public QWidget
{
    Q_OBJECT

public:
    // How far, as a share of the row's width, a drag must go to ask for the deletion.
    static constexpr qreal swipeShare = 0.35;

    struct Content
    {
        VIconData icon;
        QString title;
        std::optional<QString> subtitle;
        std::optional<QString> badge;
    };
    struct Actions
    {
        std::function<void()> edit; // none for a row that cannot be edited
        std::function<void()> remove;
    };

    UnitListRow(const Content &content, Actions actions, QWidget *parent = nullptr);

    QString title() const;
    VIconButton *editButton() const { return m_edit; }
    VIconButton *deleteButton() const { return m_delete; }
    // How far the row is dragged now (towards the start is negative in a left-to-right layout).
    int swipeOffset() const { return m_offset; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setOffset(int offset);
    void run(const std::function<void()> &action);

    Actions m_actions;
    QWidget *m_body;
    VIcon *m_bin;
    VText *m_title;
    VIconButton *m_edit = nullptr;
    VIconButton *m_delete;
    std::optional<QPoint> m_pressAt;
    bool m_swiping = false;
    int m_offset = 0;
};
