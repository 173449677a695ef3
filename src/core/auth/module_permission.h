#pragma once

#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <vector>

// The modules a role may open. The order is fixed: the server, the cached profile and the
// local role table all name a module by its key, and a key list is read in this order.
enum class ModulePermission {
    dashboard,
    pos,
    order,
    salesDashboard,
    coupon,
    product,
    category,
    brand,
    unit,
    stock,
    stockTake,
    productAdjustment,
    purchase,
    returns,
    customer,
    supplier,
    contact,
    account,
    voucher,
    report,
    currency,
    asset,
    partner,
    hr,
    employee,
    employeeRole,
    onlineStore,
    setting,
    language,
    counter,
};

inline constexpr int modulePermissionCount = int(ModulePermission::counter) + 1;

// Every module, in declaration order.
const std::array<ModulePermission, modulePermissionCount> &allModulePermissions();

// The key the server and the stores use ("pos_section"; returns is "return_section").
QString modulePermissionKey(ModulePermission permission);
// The value's text form, "ModulePermission." and its name.
QString modulePermissionText(ModulePermission permission);
std::optional<ModulePermission> modulePermissionFromKey(QStringView key);

// Reads a JSON list of keys: each element is taken as text (a non-text element as its JSON
// text), elements that name no module are skipped, and each module is kept once, where it
// first appears. Throws std::invalid_argument when the value is not a list.
std::vector<ModulePermission> modulePermissionsFromKeys(const nlohmann::ordered_json &keys);
