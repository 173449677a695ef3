/*
 * Keeps the latest outcome of a watched query over the active cost centres; each delivery replaces
 * the whole state before changed() is emitted, so a slot reading state() finds the new one.
 */
#include "features/vouchers/providers/cost_center_list.h"

#include "core/db/app_database.h"

ActiveCostCenterList::ActiveCostCenterList(AppDatabase &database, QObject *parent) : QObject(parent)
{
    m_watch = database.watch<std::vector<CostCenter>>(
        {CostCentersTable::sqlName()},
        [](SqlConnection &c) { return c.select<CostCentersTable>(u"is_active = 1"_qs, {}, u"code ASC, name ASC"_qs); },
        [this](const std::vector<CostCenter> &rows) {
            m_state = State{false, std::nullopt, rows};
            emit changed();
        },
        [this](const QString &error) {
            // Rows delivered earlier are dropped on a failure, so an error never stands beside old
            // rows.
            m_state = State{false, error, {}};
            emit changed();
        });
}

ActiveCostCenterList::~ActiveCostCenterList() = default;
