#pragma once

#include <QCoroTask>
#include <QString>

class AppDatabase;

// Takes a document that the server refused for good off the device: the document with its
// lines and every queued change of it, with what it moved. A voucher's postings leave the
// account balances, with the reversal made of it here; an approved return gives its stock back
// and its source's return mark is counted again. An order gives its stock back and takes with it
// its unsent sale voucher, its refunds (whose stock goes out again) and the sales returns made
// from it.
//
// All of it is one transaction: a failing step rolls every step back and the failure reaches
// the caller, so the shop never keeps half a rollback (a deleted order whose stock was not
// returned, or a removed voucher whose postings still count).
class RejectedRollback
{
public:
    // entityType is the queue's singular type ("order", "voucher", "purchase_invoice",
    // "sales_return", "purchase_return", "supplier_payment"); any other type removes only its
    // queued changes. A local id without a row removes only its queued changes too.
    static QCoro::Task<void> run(AppDatabase &db, QString entityType, QString localId);
};
