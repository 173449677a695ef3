/*
 * Looks up the label and icon of a module in one constant table, using the enum value as the
 * index. Position is the only link between a row and its module, so a module added or moved in
 * ModulePermission needs the same change here. Both lookups expect a value from 0 to
 * modulePermissionCount - 1.
 */
#include "features/users/ui/widgets/permission_labels.h"

namespace {
// Icons may repeat, as for Customers and HR, so they do not identify a module.
struct Entry
{
    const char16_t *english;
    const char16_t *arabic;
    VIconData icon;
};

// In the order of ModulePermission.
constexpr Entry entries[modulePermissionCount] = {
    {u"Dashboard", u"لوحة القيادة", VIcons::chart},
    {u"POS", u"نقطة البيع", VIcons::cash},
    {u"Orders", u"الطلبات", VIcons::invoice},
    {u"Sales Dashboard", u"لوحة المبيعات", VIcons::arrowUp},
    {u"Coupons", u"الكوبونات", VIcons::barcode},
    {u"Products", u"المنتجات", VIcons::product},
    {u"Categories", u"التصنيفات", VIcons::inventory},
    {u"Brands", u"العلامات التجارية", VIcons::product},
    {u"Units", u"الوحدات", VIcons::grip},
    {u"Stock", u"المخزون", VIcons::inventory},
    {u"Stock Take", u"الجرد", VIcons::check},
    {u"Adjustment", u"تعديل المنتجات", VIcons::filter},
    {u"Purchase", u"المشتريات", VIcons::cart},
    {u"Returns", u"المرتجعات", VIcons::exchange},
    {u"Customers", u"العملاء", VIcons::user},
    {u"Suppliers", u"الموردون", VIcons::download},
    {u"Contacts", u"جهات الاتصال", VIcons::phone},
    {u"Accounts", u"الحسابات", VIcons::cash},
    {u"Vouchers", u"القيود", VIcons::invoice},
    {u"Reports", u"التقارير", VIcons::report},
    {u"Currency", u"العملات", VIcons::exchange},
    {u"Fixed Assets", u"الأصول الثابتة", VIcons::inventory},
    {u"Partners", u"الشركاء", VIcons::user},
    {u"HR", u"الموارد البشرية", VIcons::user},
    {u"Employees", u"الموظفون", VIcons::user},
    {u"Employee Roles", u"أدوار الموظفين", VIcons::shield},
    {u"Online Store", u"المتجر الإلكتروني", VIcons::cart},
    {u"Settings", u"الإعدادات", VIcons::settings},
    {u"Language", u"اللغة", VIcons::translate},
    {u"Counters", u"العدادات", VIcons::clock},
};
} // namespace

// Value 0 reads the first row and gives "Dashboard", or its Arabic text when rightToLeft is set.
// The text is copied up to its terminating zero.
QString PermissionLabels::label(ModulePermission permission, bool rightToLeft)
{
    const Entry &entry = entries[int(permission)];
    return QString::fromUtf16(rightToLeft ? entry.arabic : entry.english);
}

// Uses the same row as label(), so the two stay paired.
VIconData PermissionLabels::icon(ModulePermission permission)
{
    return entries[int(permission)].icon;
}
