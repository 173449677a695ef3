#pragma once

#include "core/auth/module_permission.h"

#include <QWidget>

#include <vector>

// The small chips naming a role's modules, wrapped onto as many lines as the width needs.
class PermissionChips : public QWidget
{
    Q_OBJECT

public:
    PermissionChips(std::vector<ModulePermission> permissions, QWidget *parent = nullptr);

    // The labels shown, in order.
    QStringList labels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The box of each chip at this width, in order, laid out from the leading edge.
    std::vector<QRect> layoutAt(int width) const;
    QFont chipFont() const;

    std::vector<ModulePermission> m_permissions;
};
