#pragma once

#include <QCoroTask>
#include <QString>

class AppScope;

// The server's reports name orders, purchase invoices and products by the server's ids, while the
// screens they open look their record up by the device's own id.
namespace ServerRecordIds {

enum class Kind { order, product, purchaseInvoice };

// The local id of the record the server knows as `serverId`; the id unchanged when no record
// here has it (a record the device made may still go by its own id).
QCoro::Task<QString> localId(AppScope &scope, Kind kind, QString serverId);

} // namespace ServerRecordIds
