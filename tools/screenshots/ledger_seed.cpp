/*
 * Fills the database with a small, fixed ledger: a tree of accounts, contacts, cost centres and
 * vouchers with their lines. The data lives in constant tables and calls to a helper, and one
 * transaction writes it all, accounts and contacts before the vouchers that name them. After the
 * transaction the affected tables are reported as changed. The ids are fixed strings, so scenes
 * can refer to single accounts or cost centres.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"

#include <QCoroTask>

#include <array>

namespace {

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// One row of the chart of accounts. The parent is given by id and has to stand earlier in the
// table, so that its row is already written when the child's is. Text is UTF-8 because of the
// Arabic names.
struct AccountSeed
{
    const char *id;
    const char *code;
    const char *name;
    const char *nameAr;
    const char *type;
    const char *parent; // nullptr for a root
    bool isParent;
    const char *role; // nullptr for none
    double balance;
};

// Four levels under the assets, balances of both signs, a system account, one account per role.
constexpr std::array accountSeeds{
    AccountSeed{"acc-1000", "1000", "Assets", "الأصول", "asset", nullptr, true, nullptr, 0},
    AccountSeed{"acc-1100", "1100", "Current assets", "الأصول المتداولة", "asset", "acc-1000", true, nullptr, 0},
    AccountSeed{"acc-1110", "1110", "Cash and banks", "النقدية والبنوك", "asset", "acc-1100", true, nullptr, 0},
    AccountSeed{"acc-1111", "1111", "Main cash", "الصندوق الرئيسي", "asset", "acc-1110", false, "main_cash", 18450.75},
    AccountSeed{"acc-1112", "1112", "Petty cash", "صندوق المصروفات النثرية", "asset", "acc-1110", false, "petty_cash",
                -120.5},
    AccountSeed{"acc-1113", "1113", "Riverside Bank", "بنك ضفة النهر", "asset", "acc-1110", false, "bank", 96210},
    AccountSeed{"acc-1130", "1130", "Accounts receivable", "ذمم العملاء", "asset", "acc-1100", false,
                "accounts_receivable", 7325.5},
    AccountSeed{"acc-1140", "1140", "Inventory", "المخزون", "asset", "acc-1100", false, "inventory", 64800},
    AccountSeed{"acc-1500", "1500", "Shop fittings", "تجهيزات المحل", "asset", "acc-1000", false, nullptr, 22000},
    AccountSeed{"acc-2000", "2000", "Liabilities", "الالتزامات", "liability", nullptr, true, nullptr, 0},
    AccountSeed{"acc-2100", "2100", "Accounts payable", "ذمم الموردين", "liability", "acc-2000", false,
                "accounts_payable", 31240},
    AccountSeed{"acc-2200", "2200", "VAT payable", "ضريبة القيمة المضافة المستحقة", "liability", "acc-2000", false,
                nullptr, -860.25},
    AccountSeed{"acc-3000", "3000", "Equity", "حقوق الملكية", "equity", nullptr, true, nullptr, 0},
    AccountSeed{"acc-3100", "3100", "Owner's capital", "رأس المال", "equity", "acc-3000", false, "capital", 150000},
    AccountSeed{"acc-4000", "4000", "Revenue", "الإيرادات", "revenue", nullptr, true, nullptr, 0},
    AccountSeed{"acc-4100", "4100", "Sales revenue", "إيرادات المبيعات", "revenue", "acc-4000", false, "sales_revenue",
                48735.4},
    AccountSeed{"acc-5000", "5000", "Expenses", "المصروفات", "expense", nullptr, true, nullptr, 0},
    AccountSeed{"acc-5100", "5100", "Cost of goods sold", "تكلفة البضاعة المباعة", "expense", "acc-5000", false, "cogs",
                29410},
    AccountSeed{"acc-5200", "5200", "Shop rent", "إيجار المحل", "expense", "acc-5000", false, nullptr, 3000},
    AccountSeed{"acc-5400", "5400", "Electricity", "الكهرباء", "expense", "acc-5000", false, nullptr, 742.5},
};

// One side of a voucher: either debit or credit is set and the other is 0. A null description
// leaves the line without one.
struct LineSeed
{
    const char *account;
    double debit;
    double credit;
    const char *description;
};

// Looks up the English name whatever the interface language, and gives an empty string for an
// unknown id, so a mistyped account shows up as a line without a name.
QString nameOf(const char *accountId)
{
    for (const AccountSeed &a : accountSeeds) {
        if (qstrcmp(a.id, accountId) == 0)
            return text(a.name);
    }
    return {};
}

// Writes a voucher and its lines. It does not check that debits and credits agree, nor does it
// touch the account balances, which come from the account table alone; callers must pass balanced
// lines.
void voucher(SqlConnection &c, const char *id, const char *number, const char *type, const char *status,
             const DateTime &date, const char *description, std::initializer_list<LineSeed> lines,
             const char *contact = nullptr)
{
    VouchersCompanion row = VouchersCompanion::insert(text(id), text(number), text(type), date);
    row.status = text(status);
    row.description = text(description);
    double total = 0;
    // The total is the sum of the debits only, since adding the credits would count a balanced
    // voucher twice. For lines of 650 and 250 debit against 900 credit it is 900.
    for (const LineSeed &line : lines)
        total += line.debit;
    row.totalAmount = total;
    // Drafts are the only vouchers left unsynced; every other status counts as already on the
    // server.
    row.synced = qstrcmp(status, "draft") != 0;
    if (contact)
        row.contactId = text(contact);
    row.createdAt = date;
    c.insert(row);
    int n = 0;
    for (const LineSeed &line : lines) {
        // Line ids are the voucher id with a running number from 1, such as v-jv2-l1 to v-jv2-l3.
        // The account name is stored with the line as well as the account id.
        VoucherItemsCompanion item = VoucherItemsCompanion::insert(text(id) + u"-l"_qs + QString::number(++n), text(id),
                                                                   text(line.account), nameOf(line.account));
        item.debit = line.debit;
        item.credit = line.credit;
        if (line.description)
            item.description = text(line.description);
        c.insert(item);
    }
}

// Writes all rows through the given connection, so they belong to the caller's transaction and
// appear together or not at all.
void seed(SqlConnection &c)
{
    // Twenty days back. The vouchers are dated from 1 to 18 days after this, so the newest is two
    // days old and none lies in the future.
    const DateTime base = DateTime::now().addSecs(qint64(-20) * 86400);
    int order = 0;
    for (const AccountSeed &a : accountSeeds) {
        // The last value is the account's normal side: debit for assets and expenses, credit for
        // liabilities, equity and revenue. The sign of a balance does not change it.
        AccountsCompanion row = AccountsCompanion::insert(
            text(a.id), text(a.code), text(a.name), text(a.type),
            qstrcmp(a.type, "asset") == 0 || qstrcmp(a.type, "expense") == 0 ? u"debit"_qs : u"credit"_qs);
        row.nameAr = text(a.nameAr);
        if (a.parent)
            row.parentId = text(a.parent);
        row.isParent = a.isParent;
        // Only the main cash account is a system account. The null test has to come first, as
        // accounts without a role have nothing to compare.
        row.isSystem = a.role != nullptr && qstrcmp(a.role, "main_cash") == 0;
        if (a.role)
            row.defaultFor = text(a.role);
        row.currentBalance = a.balance;
        // Only the owner's capital starts with an opening balance, equal to its current one; the
        // rest open at zero.
        row.openingBalance = qstrcmp(a.id, "acc-3100") == 0 ? 150000.0 : 0.0;
        row.synced = true;
        row.serverId = QString::number(100 + order);
        // Each account is created one second after the one before, which keeps the table's order
        // when sorting by time. The counter is raised here, after the server id has used it, so
        // the first account gets 100 and the base time itself.
        row.createdAt = base.addSecs(order++);
        c.insert(row);
    }

    // Two customers and two suppliers, the last two values being those flags in that order. The
    // vouchers below refer to these ids.
    const std::array contacts{std::tuple{"c-huda", "Huda Karim", "0551 234 567", true, false},
                              std::tuple{"c-omar", "Omar Haddad", "0502 765 432", true, false},
                              std::tuple{"c-valley", "Green Valley Dairy", "011 466 2100", false, true},
                              std::tuple{"c-oudhouse", "Oud House Trading", "012 655 0099", false, true}};
    for (const auto &[id, name, phone, customer, supplier] : contacts) {
        ContactsCompanion row = ContactsCompanion::insert(text(id), text(name));
        row.phone = text(phone);
        row.isCustomer = customer;
        row.isSupplier = supplier;
        row.synced = true;
        c.insert(row);
    }

    // Written as plain SQL, so column names and values must be kept in step by hand.
    c.execute(u"INSERT INTO cost_centers (id, code, name, name_ar, is_active, sort_order) VALUES "
              "('cc-front', 'CC-01', 'Shop floor', 'صالة المحل', 1, 1), "
              "('cc-store', 'CC-02', 'Back store', 'المستودع', 1, 2), "
              "('cc-online', 'CC-03', 'Online orders', 'الطلبات الإلكترونية', 1, 3)"_qs);

    // Every status and kind the voucher screens show, newest last.
    voucher(c, "v-rv1", "RV-000118", "RV", "approved", base.addSecs(qint64(1) * 86400), "Receipt from Huda Karim",
            {{"acc-1111", 850, 0, nullptr}, {"acc-1130", 0, 850, nullptr}}, "c-huda");
    voucher(c, "v-pv1", "PV-000072", "PV", "approved", base.addSecs(qint64(2) * 86400), "إيجار المحل",
            {{"acc-5200", 3000, 0, nullptr}, {"acc-1113", 0, 3000, nullptr}});
    voucher(c, "v-jv1", "JV-000031", "JV", "posted", base.addSecs(qint64(4) * 86400), "Stock count adjustment",
            {{"acc-5100", 412.3, 0, "Damaged yoghurt"}, {"acc-1140", 0, 412.3, nullptr}});
    voucher(c, "v-cv1", "CV-000009", "CV", "approved", base.addSecs(qint64(6) * 86400), "Cash deposited at the bank",
            {{"acc-1113", 5000, 0, nullptr}, {"acc-1111", 0, 5000, nullptr}});
    voucher(c, "v-pv2", "PV-000073", "PV", "cancelled", base.addSecs(qint64(8) * 86400), "Electricity bill",
            {{"acc-5400", 742.5, 0, nullptr}, {"acc-1111", 0, 742.5, nullptr}});
    // Takes the cancelled voucher's lines with debit and credit exchanged, so the two together
    // cancel out on both accounts.
    voucher(c, "v-pv2r", "PV-000074", "PV", "approved", base.addSecs(qint64(9) * 86400), "Reversal of PV-000073",
            {{"acc-1111", 742.5, 0, nullptr}, {"acc-5400", 0, 742.5, nullptr}});
    // The links are set only now because each voucher names the other, and the first was written
    // before the second existed. The time of reversal is copied from the cancelled voucher's own
    // date.
    c.execute(
        u"UPDATE vouchers SET reversed_by_voucher_id = 'v-pv2r', reversed_at = voucher_date WHERE id = 'v-pv2'"_qs);
    c.execute(u"UPDATE vouchers SET reverse_of_id = 'v-pv2' WHERE id = 'v-pv2r'"_qs);
    voucher(c, "v-rv2", "RV-000119", "RV", "reversed", base.addSecs(qint64(11) * 86400), "Receipt from Omar Haddad",
            {{"acc-1111", 1200, 0, nullptr}, {"acc-1130", 0, 1200, nullptr}}, "c-omar");
    // A draft with two debit lines against one credit: 650 + 250 = 900.
    voucher(c, "v-jv2", "JV-DRAFT-4F1C2A9B", "JV", "draft", base.addSecs(qint64(15) * 86400), "Month-end accruals",
            {{"acc-5400", 650, 0, "Electricity, this month"},
             {"acc-5200", 250, 0, "Shared storage"},
             {"acc-2100", 0, 900, nullptr}});
    voucher(c, "v-rv3", "RV-DRAFT-9A7E33D0", "RV", "draft", base.addSecs(qint64(18) * 86400), "Receipt from Huda Karim",
            {{"acc-1113", 2400, 0, nullptr}, {"acc-1130", 0, 2400, nullptr}}, "c-huda");
}

} // namespace

// Returns only when the ledger is written, so a scene can open its route straight afterwards. The
// wait keeps the event loop running in the meantime.
void seedLedger(AppScope &scope)
{
    auto seeded = scope.appDatabase().transaction([](SqlConnection &c) { seed(c); });
    QCoro::waitFor(seeded);
    // Comes after the wait, so that anything reading again because of it finds the finished rows.
    // The list names every table the seeding writes, including the one filled by plain SQL; a
    // table added to the seeding belongs here too.
    scope.appDatabase().markTablesChanged({QStringLiteral("accounts"), QStringLiteral("contacts"),
                                           QStringLiteral("cost_centers"), QStringLiteral("vouchers"),
                                           QStringLiteral("voucher_items")});
}
