/*
 * Shows a labelled dash at once and fills in the supplier's name when the contact lookup, started
 * by the constructor, completes.
 */
#include "features/products/ui/widgets/supplier_row.h"

#include "core/app_scope.h"
#include "features/contacts/data/contact_repository.h"
#include "shared/extensions/context_helpers.h"

#include <QPointer>

SupplierRow::SupplierRow(AppScope &scope, const QString &supplierId, QWidget *parent)
    : DetailRow(ResponsiveContext::localized(parent, u"Supplier"_qs, u"مورد"_qs), u"—"_qs, parent)
{
    setObjectName(QStringLiteral("supplierRow"));
    lookUp(scope, supplierId);
}

// id is taken by value, since the coroutine can outlive the caller's string.
QCoro::Task<void> SupplierRow::lookUp(AppScope &scope, QString id)
{
    // The row may be deleted while the read is suspended, so self is tested before setValue
    // touches it.
    QPointer<SupplierRow> self(this);
    std::optional<Contact> contact;
    try {
        auto read = scope.service<ContactRepository>().getById(id);
        contact = co_await read;
    } catch (const std::exception &) {
        // A failed lookup leaves the dash, as a missing contact does.
    }
    if (self && contact)
        setValue(contact->name);
}
