/*
 * Offers the cash and bank accounts in a sheet and gives back the one chosen. pick() waits for one
 * list of accounts, narrows it with payingAccounts, opens the sheet and completes with what
 * chosen() holds when it closes. The rows of the item model are appended in the order of
 * m_accounts, so a row number leads straight to its account.
 */
#include "features/supplier_payments/ui/payment_account_picker.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/accounts/data/account_repository.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QCoroFuture>
#include <QListView>
#include <QPointer>
#include <QPromise>
#include <QStandardItemModel>

#include <memory>

namespace {

constexpr VSheet::DragRange paymentAccountHeights{0.4, 0.7, 0.95};

bool isCashCode(const QString &code)
{
    return code.startsWith(u"111");
}

// The first list the accounts' stream gives, then the stream is dropped.
QCoro::Task<std::vector<Account>> firstAccounts(AppScope &scope)
{
    // Shared because both callbacks hold a copy of settle, while a QPromise itself can only be
    // moved.
    auto promise = std::make_shared<QPromise<std::vector<Account>>>();
    promise->start();
    const auto settle = [promise](std::vector<Account> rows) {
        // The stream may report again before the watch is dropped; a later list is ignored.
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(rows));
        promise->finish();
    };
    // Kept in the coroutine's frame, so the watch lives through the wait below. An error settles
    // with an empty list, so the caller is not left waiting.
    std::unique_ptr<QueryWatch> watch = scope.service<AccountRepository>().watchAll(
        std::nullopt, [settle](const std::vector<Account> &rows) { settle(rows); },
        [settle](const QString &) { settle({}); });
    const QFuture<std::vector<Account>> first = promise->future();
    co_return co_await first;
}

} // namespace

QCoro::Task<std::optional<Account>> PaymentAccountPicker::pick(QWidget *context, AppScope &scope)
{
    // The widget may be destroyed while the accounts are read, so it is tested again after the
    // wait.
    QPointer<QWidget> caller(context);
    auto reading = firstAccounts(scope);
    std::vector<Account> accounts = payingAccounts(co_await reading);
    if (!caller)
        co_return std::nullopt;
    auto *sheet = new PaymentAccountPicker(std::move(accounts), caller->window());
    VSheet::openDraggable(caller, sheet, paymentAccountHeights);
    auto closed = untilSheetClosed<PaymentAccountPicker, std::optional<Account>>(
        sheet, [](const PaymentAccountPicker &open) { return open.chosen(); });
    co_return co_await closed;
}

std::vector<Account> PaymentAccountPicker::payingAccounts(const std::vector<Account> &accounts)
{
    std::vector<Account> paying;
    for (const Account &account : accounts) {
        // Tested first: a parent account is left out even when its code or role would fit.
        if (account.isParent)
            continue;
        const QString role = account.defaultFor.value_or(QString());
        // Code or role is enough: "1121" passes by its prefix, "500" with the role "bank" by its
        // role, "500" without a role not at all.
        if (isCashCode(account.code) || account.code.startsWith(u"112") || role == u"main_cash" || role == u"bank")
            paying.push_back(account);
    }
    return paying;
}

PaymentAccountPicker::PaymentAccountPicker(std::vector<Account> accounts, QWidget *parent)
    : VPickerFrame({.namePrefix = u"paymentAccount"_qs,
                    .title = u"اختر حساب الدفع"_qs,
                    .emptyText = u"لا توجد حسابات صندوق/بنك"_qs},
                   parent),
      m_accounts(std::move(accounts)), m_rows(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("paymentAccountPicker"));
    const QColor ink = AppTheme::of(this).mode.text2;
    for (const Account &account : m_accounts) {
        auto *row = new QStandardItem(VIcon::toIcon(isCashCode(account.code) ? VIcons::cash : VIcons::bank, ink),
                                      account.name + u'\n' + account.code);
        row->setEditable(false);
        row->setSizeHint(QSize(0, 56));
        m_rows->appendRow(row);
    }
    list()->setSpacing(4);
    setRowModel(m_rows);
}

void PaymentAccountPicker::choose(int row)
{
    // An out-of-range row makes accountAt throw and leaves m_chosen as it was.
    m_chosen = accountAt(row);
}
