/*
 * Draws one role of a contact as a fixed-size pill. The constructor settles label, colour and font
 * once; sizeHint measures the label with that font, and paintEvent draws it with the same
 * paddings, so the measured and the painted boxes agree. The static functions serve callers that
 * need a role's label, colour or the list of roles without a badge.
 */
#include "features/contacts/ui/widgets/contact_role_badge.h"

#include "contacts_table.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int sidePadding = 8;
constexpr int endsPadding = 2;
} // namespace

// The label is asked of the parent, since the badge itself is not yet built when the member is
// initialised.
ContactRoleBadge::ContactRoleBadge(Role role, QWidget *parent)
    : QWidget(parent), m_role(role), m_label(labelFor(role, parent)), m_color(colorFor(role))
{
    // Fixed both ways, so a layout neither stretches the pill nor cuts into its label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(600).font());
}

QString ContactRoleBadge::labelFor(Role role, const QWidget *view)
{
    switch (role) {
    case Role::customer:
        return ResponsiveContext::localized(view, u"Customer"_qs, u"عميل"_qs);
    case Role::supplier:
        return ResponsiveContext::localized(view, u"Supplier"_qs, u"مورد"_qs);
    // Leaves the switch for the return below it, which thus also covers a value outside the enum.
    case Role::employee:
        break;
    }
    return ResponsiveContext::localized(view, u"Employee"_qs, u"موظف"_qs);
}

QColor ContactRoleBadge::colorFor(Role role)
{
    switch (role) {
    case Role::customer:
        return customerColor;
    case Role::supplier:
        return supplierColor;
    case Role::employee:
        break;
    }
    return employeeColor;
}

QList<ContactRoleBadge::Role> ContactRoleBadge::rolesOf(const Contact &contact)
{
    // The flags are independent: a contact that is customer and supplier gets two roles, and one
    // with no flag set gets an empty list.
    QList<Role> roles;
    if (contact.isCustomer)
        roles << Role::customer;
    if (contact.isSupplier)
        roles << Role::supplier;
    if (contact.isEmployee)
        roles << Role::employee;
    return roles;
}

QSize ContactRoleBadge::sizeHint() const
{
    // A few pixels of slack: an Arabic label drawn in its fallback face may run wider than the
    // measure, and would lose its last letters to the ellipsis.
    const QFontMetricsF metrics(font());
    // A label measuring 41.3 is rounded up to 42 and becomes 48 with the slack, before the
    // paddings are added.
    return VPill::sizeFor(QSizeF(std::ceil(metrics.horizontalAdvance(m_label)) + 6, metrics.height()), sidePadding,
                          endsPadding);
}

void ContactRoleBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    VPill::paint(painter, QRectF(rect()), AppColors::withOpacity(m_color, 0.14));
    VPill::paintLabel(painter, VPill::contentBox(QRectF(rect()), sidePadding, endsPadding), m_label, font(), m_color,
                      layoutDirection(), Qt::AlignCenter);
}

void ContactRoleBadge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The size depends on the font, so the layout has to ask for it again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
