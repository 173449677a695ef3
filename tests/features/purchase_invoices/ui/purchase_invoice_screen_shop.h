/*
 * Adds a window, a router and invoice writing to the shop fixture. A test writes its rows with
 * addInvoice, which returns the new id, calls open() with a path and reads the result through
 * visible(), dialog() and snackText(); invoice() fetches a row again to compare what is stored.
 * The constructor fixes the language and the layout direction before a screen is built, so that
 * texts and positions are the same in each run.
 */
#pragma once

#include "features/purchase_orders/data/purchase_shop.h"

#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "purchase_invoices_table.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_snack_bar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

// The purchase shop (signed in to the loopback server) with the application's routes in a window,
// in English, and the invoices the detail reads written straight into their tables.
struct PurchaseInvoiceScreenShop : PurchaseShop
{
    QWidget window;
    std::unique_ptr<Router> router;

    struct InvoiceLine
    {
        QString productId;
        std::optional<QString> variantId = {};
        double quantity = 1;
        double unitPrice = 10;
        double total = 10;
    };
    // The defaults agree with each other: 20 + 3 - 0 = 23, with nothing paid. The amounts are
    // stored as given, so a test that changes one has to adjust the total itself.
    struct Invoice
    {
        QString number = QStringLiteral("PI-0007");
        std::optional<QString> serverId = {};
        std::optional<QString> supplierId = {};
        QString status = QStringLiteral("approved");
        QString returnStatus = QStringLiteral("none");
        double subtotal = 20;
        double tax = 3;
        double discount = 0;
        double total = 23;
        double paid = 0;
        std::optional<QString> notes = {};
        bool synced = true;
    };

    PurchaseInvoiceScreenShop()
    {
        CurrentUserProfile admin;
        admin.roleId = CurrentUserProfile::superAdminRoleId;
        scope.appScope().currentUserProfile().setProfile(admin);
        AppLocalizations::setActive(u"en"_qs);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        window.setLayoutDirection(Qt::LeftToRight);
    }
    ~PurchaseInvoiceScreenShop()
    {
        // The snack bar is cleared while its window still exists. The router goes next, ahead of
        // the window and of the base part, whose scope it was made from.
        VSnackBar::clear(&window);
        router.reset();
        AppLocalizations::clearActive();
    }

    // The header is inserted before its lines, which carry its id, and both go through one run of
    // the database. The call returns after the write, so a screen opened next finds the invoice
    // complete.
    QString addInvoice(const Invoice &i, const std::vector<InvoiceLine> &lines = {})
    {
        const QString id = newId();
        PurchaseInvoicesCompanion row = PurchaseInvoicesCompanion::insert(id, i.number);
        row.serverId = i.serverId;
        row.supplierId = i.supplierId;
        row.status = i.status;
        row.returnStatus = i.returnStatus;
        row.subtotal = i.subtotal;
        row.taxAmount = i.tax;
        row.discount = i.discount;
        row.total = i.total;
        row.paidAmount = i.paid;
        row.notes = i.notes;
        row.synced = i.synced;
        row.invoiceDate = march7;
        std::vector<PurchaseInvoiceItemsCompanion> items;
        for (const InvoiceLine &l : lines) {
            PurchaseInvoiceItemsCompanion item =
                PurchaseInvoiceItemsCompanion::insert(newId(), id, l.productId, l.quantity, l.unitPrice, l.total);
            // Set apart from the insert values because a line may have no variant. The line's
            // total is not worked out either: a quantity of 3 at the default price needs a total
            // of 30 from the caller.
            item.variantId = l.variantId;
            items.push_back(item);
        }
        await(db.run([row, items](SqlConnection &c) {
            c.insert(row);
            for (const PurchaseInvoiceItemsCompanion &item : items)
                c.insert(item);
        }));
        return id;
    }
    std::optional<PurchaseInvoice> invoice(const QString &id)
    {
        return await(
            db.run([id](SqlConnection &c) { return c.selectSingle<PurchaseInvoicesTable>(u"id = ?"_qs, {id}); }));
    }

    void open(const QString &location, QSize size = {900, 1000})
    {
        // The router and the layout are made on the first call. Later calls resize the window and
        // move the same router on, since a window can hold only one layout.
        if (!router) {
            router = AppRoutes::makeRouter(scope.appScope());
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(router->view());
        }
        window.resize(size);
        window.show();
        router->go(location);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            // processEvents() does not by itself run deletions deferred with deleteLater(), so
            // they are sent by hand. Several rounds are made because handling one event can post
            // another. This does not wait for time to pass, so a later answer needs its own wait.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Hidden widgets of the same type may remain in the window and are passed over. With several
    // visible ones the last one found wins, and null means there is none.
    template <class T> T *visible() const
    {
        T *found = nullptr;
        for (T *w : window.findChildren<T *>())
            if (w->isVisible())
                found = w;
        return found;
    }
    VConfirmDialog *dialog() { return window.findChild<VConfirmDialog *>(); }
    QString snackText() const
    {
        const VSnackBar *bar = VSnackBar::shown(&window);
        // An empty text also stands for no message at all.
        return bar ? bar->text() : QString();
    }
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};
