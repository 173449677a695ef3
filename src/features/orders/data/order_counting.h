#pragma once

#include "core/db/sql_value.h"

#include <QString>

// Which orders count as sales, as SQL conditions over the orders table (qualified by table when
// it is given, as "o"), each with the values it binds, in order.
namespace OrderCounting {

struct Condition
{
    QString sql;
    SqlArgs args;
};

// Leaves out the originals replaced by a copy: the copy carries the sale.
Condition notSuperseded(const QString &table = {});

// A sale the figures count: not superseded, not cancelled (a status not yet known counts) and
// not waiting to be deleted.
Condition countedSale(const QString &table = {});

} // namespace OrderCounting
