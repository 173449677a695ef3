#pragma once

#include "shared/widgets/v_icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VIconButton;
class VText;

// One row of the units or the conversions list: an icon, a title on one line, a muted line under
// it and a tinted badge after the title when given, then an edit button (when the row can be
// edited) and a delete button. A tap on the row does what the edit button does.
class UnitListRow : public QWidget
{
    Q_OBJECT

public:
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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Actions m_actions;
    VText *m_title;
    VIconButton *m_edit = nullptr;
    VIconButton *m_delete;
    bool m_pressed = false;
};
