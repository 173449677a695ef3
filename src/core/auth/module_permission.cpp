/*
 * Translates between module values, their keys and their text names through one table whose row
 * number is the enumeration value. Value to key is an index access, and key to value is a scan of
 * the same table, so both directions agree. A new enumerator needs its row at the same position: a
 * missing row leaves null pointers at the end of the array and does not stop the build.
 */
#include "core/auth/module_permission.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace {

// Neither text can be derived from the other: returns has the key "return_section" but the name
// "returns".
struct ModuleNames
{
    const char *key;
    const char *name;
};

// Indexed by the enumeration's value.
constexpr std::array<ModuleNames, modulePermissionCount> names = {{
    {"dashboard_section", "dashboard"},
    {"pos_section", "pos"},
    {"order_section", "order"},
    {"sales_dashboard_section", "salesDashboard"},
    {"coupon_section", "coupon"},
    {"product_section", "product"},
    {"category_section", "category"},
    {"brand_section", "brand"},
    {"unit_section", "unit"},
    {"stock_section", "stock"},
    {"stock_take_section", "stockTake"},
    {"product_adjustment_section", "productAdjustment"},
    {"purchase_section", "purchase"},
    {"return_section", "returns"},
    {"customer_section", "customer"},
    {"supplier_section", "supplier"},
    {"contact_section", "contact"},
    {"account_section", "account"},
    {"voucher_section", "voucher"},
    {"report_section", "report"},
    {"currency_section", "currency"},
    {"asset_section", "asset"},
    {"partner_section", "partner"},
    {"hr_section", "hr"},
    {"employee_section", "employee"},
    {"employee_role_section", "employeeRole"},
    {"online_store_section", "onlineStore"},
    {"setting_section", "setting"},
    {"language_section", "language"},
    {"counter_section", "counter"},
}};

} // namespace

const std::array<ModulePermission, modulePermissionCount> &allModulePermissions()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. The cast works because the enumerators run from 0 without gaps.
    static const auto all = [] {
        std::array<ModulePermission, modulePermissionCount> values{};
        for (int i = 0; i < modulePermissionCount; ++i)
            values[size_t(i)] = ModulePermission(i);
        return values;
    }();
    return all;
}

QString modulePermissionKey(ModulePermission permission)
{
    return QString::fromLatin1(names[size_t(permission)].key);
}

QString modulePermissionText(ModulePermission permission)
{
    return QStringLiteral("ModulePermission.") + QString::fromLatin1(names[size_t(permission)].name);
}

std::optional<ModulePermission> modulePermissionFromKey(QStringView key)
{
    for (int i = 0; i < modulePermissionCount; ++i) {
        // The match is exact and case-sensitive, so "POS_section" finds nothing.
        if (key == QLatin1String(names[size_t(i)].key))
            return ModulePermission(i);
    }
    return std::nullopt;
}

std::vector<ModulePermission> modulePermissionsFromKeys(const nlohmann::ordered_json &keys)
{
    if (!keys.is_array())
        throw std::invalid_argument("module keys: expected a list, found " + std::string(keys.type_name()));
    std::vector<ModulePermission> permissions;
    for (const auto &element : keys) {
        // Dumping a non-text element avoids the exception get() would throw: 7 becomes "7",
        // matches no key and is skipped.
        const std::string text = element.is_string() ? element.get<std::string>() : element.dump();
        const auto permission = modulePermissionFromKey(QString::fromStdString(text));
        // For example, ["pos_section", "x", "pos_section", "order_section"] gives pos, then order.
        if (permission && std::find(permissions.begin(), permissions.end(), *permission) == permissions.end())
            permissions.push_back(*permission);
    }
    return permissions;
}
