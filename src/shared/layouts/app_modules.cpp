/*
 * Keeps the navigation tables and answers questions about a path from them. Each table is a
 * function-local static, built on first use and constant afterwards, so the references and
 * pointers handed out stay valid until the program ends. permissionFor and parentOf both start
 * from ownerOf, which matches prefixes, while module matches a path exactly. The sidebar and More
 * lists hold only paths, which callers turn back into modules through the main table, so a path
 * must be spelled the same in both places.
 */
#include "shared/layouts/app_modules.h"

#include "core/auth/current_user_profile.h"

namespace {
using P = ModulePermission;

// The character after the prefix must be a slash, so "/stock" owns "/stock/3" but not
// "/stock-take/3", where position 6 holds a hyphen. Reading that position is within bounds: a path
// that starts with the prefix and isn't equal to it is longer than it.
bool ownsPath(const QString &prefix, const QString &path)
{
    return path == prefix || (path.startsWith(prefix) && path.at(prefix.size()) == u'/');
}
} // namespace

const std::vector<AppModule> &AppModules::all()
{
    using T = VIconTileTone;
    static const std::vector<AppModule> modules = {
        {u"/dashboard"_qs, P::dashboard, VIcons::chart, u"Home"_qs, u"الرئيسية"_qs, T::paper, {}},
        {u"/pos"_qs, P::pos, VIcons::cash, u"Point of Sale"_qs, u"نقطة البيع"_qs, T::accentSoft, {}},
        {u"/orders"_qs, P::order, VIcons::invoice, u"Orders"_qs, u"الطلبات"_qs, T::accentSoft, {}},
        {u"/purchase"_qs,
         P::purchase,
         VIcons::cart,
         u"Purchase"_qs,
         u"المشتريات"_qs,
         T::accentSoft,
         {u"/purchase-orders"_qs, u"/purchase-invoices"_qs, u"/supplier-payment"_qs, u"/supplier-payments"_qs,
          u"/supplier-dues"_qs}},
        {u"/vouchers"_qs, P::voucher, VIcons::invoice, u"Vouchers"_qs, u"القيود"_qs, T::accentSoft, {}},
        {u"/products"_qs, P::product, VIcons::product, u"Products"_qs, u"المنتجات"_qs, T::accentSoft, {}},
        {u"/categories"_qs, P::category, VIcons::inventory, u"Categories"_qs, u"التصنيفات"_qs, T::warnSoft, {}},
        {u"/brands"_qs, P::brand, VIcons::product, u"Brands"_qs, u"العلامات التجارية"_qs, T::warnSoft, {}},
        {u"/units"_qs, P::unit, VIcons::grip, u"Units"_qs, u"الوحدات"_qs, T::paper, {}},
        {u"/stock-take"_qs, P::stockTake, VIcons::check, u"Stock Take"_qs, u"الجرد"_qs, T::warnSoft, {}},
        {u"/stock"_qs,
         P::stock,
         VIcons::inventory,
         u"Stock Management"_qs,
         u"إدارة المخزون"_qs,
         T::warnSoft,
         {u"/opening-inventory"_qs}},
        {u"/service-items"_qs, std::nullopt, VIcons::edit, u"Service Items"_qs, u"عناصر الخدمة"_qs, T::paper, {}},
        {u"/accounts"_qs, P::account, VIcons::cash, u"Accounts"_qs, u"الحسابات"_qs, T::accentSoft, {}},
        {u"/currency"_qs, P::currency, VIcons::exchange, u"Currency"_qs, u"العملات"_qs, T::accentSoft, {}},
        // Tax has no permission of its own: it is part of the accounts.
        {u"/tax"_qs, P::account, VIcons::report, u"Tax"_qs, u"الضرائب"_qs, T::accentSoft, {}},
        {u"/fixed-assets"_qs, P::asset, VIcons::inventory, u"Fixed Assets"_qs, u"الأصول الثابتة"_qs, T::accentSoft, {}},
        {u"/contacts"_qs, P::contact, VIcons::user, u"Contacts"_qs, u"جهات الاتصال"_qs, T::infoSoft, {}},
        {u"/partners"_qs, P::partner, VIcons::user, u"Partners"_qs, u"الشركاء"_qs, T::infoSoft, {}},
        {u"/hr"_qs, P::hr, VIcons::user, u"HR & Payroll"_qs, u"الموارد البشرية"_qs, T::infoSoft, {}},
        {u"/users"_qs, P::employeeRole, VIcons::user, u"Users"_qs, u"المستخدمين"_qs, T::infoSoft, {}},
        {u"/reports"_qs, P::report, VIcons::report, u"Reports"_qs, u"التقارير"_qs, T::infoSoft, {}},
        {u"/settings"_qs, P::setting, VIcons::settings, u"Settings"_qs, u"الإعدادات"_qs, T::paper, {}},
        {u"/returns/sales"_qs,
         P::returns,
         VIcons::exchange,
         u"Sales Returns"_qs,
         u"مرتجعات المبيعات"_qs,
         T::dangerSoft,
         {}},
        {u"/returns/purchase"_qs,
         P::returns,
         VIcons::exchange,
         u"Purchase Returns"_qs,
         u"مرتجعات المشتريات"_qs,
         T::dangerSoft,
         {}},
    };
    return modules;
}

// Owned prefixes are not looked at: "/purchase" finds its module, "/purchase-orders" gives
// nullptr. Use ownerOf for a location that may lie deeper.
const AppModule *AppModules::module(const QString &path)
{
    for (const AppModule &m : all())
        if (m.path == path)
            return &m;
    return nullptr;
}

const AppModule *AppModules::ownerOf(const QString &path)
{
    const AppModule *owner = nullptr;
    // Lower than any real length, so the first matching prefix is taken whatever its size.
    qsizetype longest = -1;
    for (const AppModule &m : all()) {
        // A copy, so that putting the module's own path in front leaves the shared table
        // unchanged.
        QStringList prefixes = m.ownedPaths;
        prefixes.prepend(m.path);
        for (const QString &prefix : prefixes) {
            // The comparison is strict, so if two modules listed the same prefix, the earlier one
            // in the table would keep the path. The size is tested first, which spares the string
            // comparison for prefixes that cannot win.
            if (prefix.size() > longest && ownsPath(prefix, path)) {
                owner = &m;
                longest = prefix.size();
            }
        }
    }
    return owner;
}

// An empty result has two sources that the caller cannot tell apart: no module owns the path, or
// its module asks for no permission, as with "/service-items".
std::optional<ModulePermission> AppModules::permissionFor(const QString &path)
{
    const AppModule *owner = ownerOf(path);
    return owner ? owner->permission : std::nullopt;
}

// "/purchase-orders/7" leads to "/purchase" and "/stock/3" to "/stock", while "/purchase" itself
// gives an empty string.
QString AppModules::parentOf(const QString &path)
{
    const AppModule *owner = ownerOf(path);
    return owner && owner->path != path ? owner->path : QString();
}

// The empty case is tested first, so the optional is dereferenced only when it holds a permission.
bool AppModules::isVisible(const AppModule &module, const CurrentUserProfile &profile)
{
    return !module.permission || profile.hasPermission(*module.permission);
}

// "/pos" is the one module path missing here, since the sidebar gives it a button of its own. A
// path without an entry in the module table is dropped by MainShell::visibleGroups.
const std::vector<AppNavGroup> &AppModules::sidebarGroups()
{
    static const std::vector<AppNavGroup> groups = {
        {u"Dashboard"_qs, u"لوحة التحكم"_qs, {u"/dashboard"_qs}},
        {u"Orders"_qs,
         u"الطلبات"_qs,
         {u"/orders"_qs, u"/purchase"_qs, u"/vouchers"_qs, u"/returns/sales"_qs, u"/returns/purchase"_qs}},
        // Every module of the More screen has its entry here too: a wide window has no More.
        {u"Products"_qs,
         u"المنتجات"_qs,
         {u"/products"_qs, u"/categories"_qs, u"/brands"_qs, u"/units"_qs, u"/stock"_qs, u"/stock-take"_qs,
          u"/service-items"_qs}},
        {u"Accounts"_qs, u"الحسابات"_qs, {u"/accounts"_qs, u"/currency"_qs, u"/tax"_qs, u"/fixed-assets"_qs}},
        {u"Contacts"_qs, u"جهات الاتصال"_qs, {u"/contacts"_qs, u"/partners"_qs, u"/hr"_qs, u"/users"_qs}},
        // The header reads "تقارير" while its entry reads "التقارير".
        {u"Reports"_qs, u"تقارير"_qs, {u"/reports"_qs}},
        {u"Settings"_qs, u"الإعدادات"_qs, {u"/settings"_qs}},
    };
    return groups;
}

// MainShell::navIndexFor also reads this list to light the More entry. It leaves out the modules
// that the bottom bar reaches directly: dashboard, orders, accounts and the till.
const QStringList &AppModules::morePaths()
{
    static const QStringList paths = {
        u"/products"_qs, u"/categories"_qs,    u"/brands"_qs,
        u"/units"_qs,    u"/contacts"_qs,      u"/vouchers"_qs,
        u"/purchase"_qs, u"/returns/sales"_qs, u"/returns/purchase"_qs,
        u"/reports"_qs,  u"/stock"_qs,         u"/stock-take"_qs,
        u"/hr"_qs,       u"/fixed-assets"_qs,  u"/service-items"_qs,
        u"/partners"_qs, u"/currency"_qs,      u"/tax"_qs,
        u"/users"_qs,    u"/settings"_qs,
    };
    return paths;
}
