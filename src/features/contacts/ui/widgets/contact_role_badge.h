#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>
#include <QWidget>

struct Contact;

// One role of a contact as a small pill: the label in the role's colour on a light tint of it.
class ContactRoleBadge : public QWidget
{
    Q_OBJECT

public:
    enum class Role { customer, supplier, employee };

    // The role colours name what they mark, so they stay the same in both themes.
    static constexpr QColor customerColor = app_colors_detail::argb(0xFF2196F3);
    static constexpr QColor supplierColor = app_colors_detail::argb(0xFFFF9800);
    static constexpr QColor employeeColor = app_colors_detail::argb(0xFF4CAF50);

    ContactRoleBadge(Role role, QWidget *parent = nullptr);

    Role role() const { return m_role; }
    QString label() const { return m_label; }
    QColor color() const { return m_color; }
    // "Customer" / "عميل", "Supplier" / "مورد", "Employee" / "موظف" by the view's language.
    static QString labelFor(Role role, const QWidget *view);
    static QColor colorFor(Role role);
    // The roles the contact plays, in the order customer, supplier, employee.
    static QList<Role> rolesOf(const Contact &contact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Role m_role;
    QString m_label;
    QColor m_color;
};
