/*
 * Writes accounts and vouchers straight into a test database and then shows the application's own
 * screens over them, so a test can click real widgets. The constructor signs in, sets the profile
 * and adds the accounts; a test then adds vouchers, calls open() with a location and reads the
 * outcome from the dialog, the toasts or the rows. Database work is awaited, so a row is in place
 * when its helper returns.
 */
#pragma once

#include "catalogue_writes.h"
#include "loopback_server.h"
#include "profiles.h"
#include "test_scope.h"
#include "wait_until.h"

#include "accounts_table.h"
#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_toast.h"
#include "vouchers_table.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// A shop's books for the voucher screens: a cash and a customer account, vouchers written as
// rows, and the application's routes in a window. With a server, the shop is signed in to the
// loopback server (whose engine never pushes on its own); else offline.
struct VoucherScreenBooks
{
    // The defaults make a balanced draft of 100 against 100 that has no server id. Debit and
    // credit are set apart, so a debit of 100 with a credit of 90 writes an unbalanced voucher.
    struct Shape
    {
        QString number = u"RV-0042"_qs;
        QString type = u"RV"_qs;
        QString status = u"draft"_qs;
        // Offset from a fixed instant: vouchers with 0 and 5 are dated 300 seconds apart, which
        // fixes their order by date.
        int minute = 0;
        std::optional<QString> description = u"Rent"_qs;
        std::optional<QString> serverId{};
        std::optional<QString> reverseOf{};
        std::optional<QString> reversedBy{};
        // Stamps a reversal time without naming a reversing voucher; a set reversedBy stamps it in
        // any case.
        bool reversedAt = false;
        double debit = 100;
        double credit = 100;
        // Left empty, add() makes a new id. Set it when another voucher has to name this one.
        QString id{};
    };

    // Declared first so that it outlives the router, the window and the server, which are
    // destroyed before it.
    TestScope scope;
    // Null when offline, so addOnServer() and script() may be called only on books built with a
    // server.
    std::unique_ptr<LoopbackServer> server;
    QString cash, customer;
    QWidget window;
    std::unique_ptr<Router> router;

    explicit VoucherScreenBooks(bool withServer = false)
    {
        if (withServer) {
            server = std::make_unique<LoopbackServer>(scope);
            server->signInDemo(scope);
            scope.appScope().syncEngine().pause();
        } else {
            signInOffline(scope);
        }
        // Role 1 may open every screen.
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        cash = addAccount(u"1110"_qs, u"Cash"_qs, 500);
        customer = addAccount(u"1130"_qs, u"Customer"_qs, 200);
    }
    // The layout direction belongs to the whole application, so a right-to-left test must not
    // leave it set for the next one.
    ~VoucherScreenBooks() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    QString addAccount(const QString &code, const QString &name, double balance)
    {
        const QString id = newId();
        AccountsCompanion row = AccountsCompanion::insert(id, code, name, u"asset"_qs, u"debit"_qs);
        // Stored as given; add() writes vouchers without updating it.
        row.currentBalance = balance;
        row.synced = true;
        await(scope.database().run([row](SqlConnection &c) { c.insert(row); }));
        return id;
    }

    QString add(Shape s)
    {
        const QString id = s.id.isEmpty() ? newId() : s.id;
        const DateTime at = DateTime::fromUnixSeconds(1'780'000'000 + s.minute * 60);
        VouchersCompanion row = VouchersCompanion::insert(id, s.number, s.type, at);
        row.status = s.status;
        row.createdAt = at;
        row.description = s.description;
        row.serverId = s.serverId;
        row.reverseOfId = s.reverseOf;
        row.reversedByVoucherId = s.reversedBy;
        if (s.reversedAt || s.reversedBy)
            row.reversedAt = at;
        // The total is the debit side, also when the credit differs.
        row.totalAmount = s.debit;
        // Set even when there is no server id, so a local draft counts as synced too.
        row.synced = true;
        // Copied to locals so the closure holds its own ids and not a pointer to the fixture.
        const QString cashId = cash, customerId = customer;
        await(scope.database().run([row, id, s, cashId, customerId](SqlConnection &c) {
            // The voucher goes in before its lines, which refer to it by id.
            c.insert(row);
            VoucherItemsCompanion first = VoucherItemsCompanion::insert(newId(), id, cashId, u"Cash"_qs);
            first.debit = s.debit;
            // A phrase key that localizeVoucherItemDescription shows as "Receivable settled"; the
            // second line is given no description.
            first.description = u"vi_receivable_settled"_qs;
            c.insert(first);
            VoucherItemsCompanion second = VoucherItemsCompanion::insert(newId(), id, customerId, u"Customer"_qs);
            second.credit = s.credit;
            c.insert(second);
        }));
        return id;
    }

    // A voucher the server holds too; the local row carries the server's id.
    QString addOnServer(Shape s)
    {
        const qint64 serverId = server->server().pushStore().insert(
            u"vouchers"_qs, nlohmann::ordered_json{{"type", s.type.toStdString()},
                                                   {"status", s.status.toStdString()},
                                                   {"voucher_no", s.number.toStdString()},
                                                   {"amount", s.debit}});
        // The server's number is kept as text and replaces a serverId the caller put in the shape.
        s.serverId = QString::number(serverId);
        return add(s);
    }

    void script(const QString &path, int status, const nlohmann::ordered_json &body)
    {
        // The path starts after the version prefix: "/vouchers" scripts the reply for
        // "/api/v1/vouchers".
        server->server().script(ScriptedReply::json(u"/api/v1"_qs + path, status, body));
    }

    std::optional<Voucher> voucher(const QString &id)
    {
        return await(
            scope.database().run([id](SqlConnection &c) { return c.selectSingle<VouchersTable>(u"id = ?"_qs, {id}); }));
    }
    qint64 voucherCount()
    {
        return await(scope.database().run([](SqlConnection &c) { return qint64(c.select<VouchersTable>().size()); }));
    }

    // Call it once per fixture, since a widget holds one layout. The window has its size and is
    // shown before the router goes to the location.
    void open(const QString &location, QSize size = {900, 900})
    {
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(size);
        window.show();
        router->go(location);
        settle();
    }
    static void settle()
    {
        // Handling one event may post others, hence several rounds. Deferred deletes are sent by
        // hand because processEvents() does not deliver them outside an event loop. Work still
        // under way is not waited for; use waitUntil for that.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    VConfirmDialog *dialog() { return window.findChild<VConfirmDialog *>(); }
    // Answers the open question; false when none opened.
    bool answer(bool confirm)
    {
        if (!waitUntil([&] { return dialog() != nullptr; }))
            return false;
        VConfirmDialog *d = dialog();
        // The cast gives both branches of the conditional a common type.
        QTest::mouseClick(confirm ? static_cast<QWidget *>(d->confirmButton()) : d->cancelButton(), Qt::LeftButton);
        // True once the dialog has left the window's children, so a click that does not close it
        // in time also gives false.
        return waitUntil([&] { return dialog() == nullptr; });
    }
    QStringList toasts()
    {
        QStringList out;
        // Finds toasts whether visible or not, as long as they still exist under the window.
        for (VToast *t : window.findChildren<VToast *>())
            out << t->message();
        return out;
    }
};
