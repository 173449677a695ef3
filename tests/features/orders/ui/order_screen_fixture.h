/*
 * Sets up a small shop for tests of the order screens and gives them the means to read and tap
 * what is shown. A test constructs it, writes rows with the add functions, then calls open(),
 * which builds the router on first use and goes to a route inside the window. Rows are inserted
 * directly into the scope's database, and order() reads them back from there. The active language
 * and the layout direction belong to the whole process: the constructor sets them, and the
 * destructor clears the one and returns the other to left to right.
 */
#pragma once

#include "catalogue_writes.h"
#include "profiles.h"
#include "test_scope.h"
#include "wait_until.h"

#include "app/app_routes.h"
#include "contacts_table.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "orders_table.h"
#include "products_table.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_snack_bar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

// A shop with sales for the order screens: products, customers, orders written as rows, and the
// application's routes in a window. Signed in offline with the engine paused, so a queued change
// stays in the queue for the test to read.
struct OrderScreenShop
{
    // Left alone, the fields give a completed cash sale of 100, paid in full and not yet synced,
    // so a test names just what differs.
    struct Sale
    {
        QString id{};
        double amount = 100;
        double paid = 100;
        QString status = u"completed"_qs;
        QString source = u"pos"_qs;
        QString payment = u"cash"_qs;
        std::optional<QString> customer{};
        bool synced = false;
        std::optional<QString> serverId{};
        double totalTax = 0;
        double totalDiscount = 0;
        std::optional<QString> coupon{};
        double couponDiscount = 0;
        QString returnStatus = u"none"_qs;
        std::optional<DateTime> returnedAt{};
        // Offset of createdAt from a fixed instant, which puts sales in a known order: 0 gives
        // 1780000000 seconds, 5 gives 1780000300.
        int minute = 0;
    };
    struct Line
    {
        // Empty makes addSale() write a new product named after the line.
        QString product{};
        QString name = u"Tea"_qs;
        double quantity = 1;
        double price = 10;
        double purchasePrice = 0;
        double tax = 0;
        double discount = 0;
        std::optional<double> conversionFactor{};
    };

    // Declared first and so destroyed last: the router is built from this scope and has to go
    // before it.
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;

    // `language`: the interface language, its catalogue active and its direction applied.
    explicit OrderScreenShop(const QString &language = u"en"_qs)
    {
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        AppLocalizations::setActive(language);
        const Qt::LayoutDirection direction = language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight;
        QGuiApplication::setLayoutDirection(direction);
        window.setLayoutDirection(direction);
    }
    ~OrderScreenShop()
    {
        // This body runs before the members are destroyed, so the snack bar and the router are
        // taken down while the window and the scope still exist.
        VSnackBar::clear(&window);
        router.reset();
        AppLocalizations::clearActive();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    QString addProduct(const QString &name, double stock = 10)
    {
        const QString id = newId();
        ProductsCompanion row = ProductsCompanion::insert(id, name, 10);
        row.quantity = stock;
        await(scope.database().run([row](SqlConnection &c) { c.insert(row); }));
        return id;
    }

    QString addContact(const QString &name, std::optional<QString> serverId = {}, std::optional<QString> phone = {})
    {
        const QString id = newId();
        ContactsCompanion row = ContactsCompanion::insert(id, name);
        row.serverId = serverId;
        row.phone = phone;
        row.isCustomer = true;
        await(scope.database().run([row](SqlConnection &c) { c.insert(row); }));
        return id;
    }

    QString addSale(const Sale &s, const std::vector<Line> &lines = {})
    {
        const QString id = s.id.isEmpty() ? newId() : s.id;
        OrdersCompanion row = OrdersCompanion::insert(id, s.amount);
        row.paidAmount = s.paid;
        row.orderStatus = s.status;
        row.source = s.source;
        row.paymentMethod = s.payment;
        row.customerId = s.customer;
        row.synced = s.synced;
        row.serverId = s.serverId;
        row.totalTax = s.totalTax;
        row.totalDiscount = s.totalDiscount;
        row.couponCode = s.coupon;
        row.couponDiscount = s.couponDiscount;
        row.returnStatus = s.returnStatus;
        row.returnedAt = s.returnedAt;
        row.createdAt = DateTime::fromUnixSeconds(1'780'000'000 + s.minute * 60);
        std::vector<OrderItemsCompanion> items;
        for (const Line &l : lines) {
            // A product made here is written by a database call of its own, which has finished
            // before the order's call below begins.
            const QString product = l.product.isEmpty() ? addProduct(l.name) : l.product;
            OrderItemsCompanion item = OrderItemsCompanion::insert(newId(), id, product, l.name, l.quantity, l.price);
            item.purchasePrice = l.purchasePrice;
            item.tax = l.tax;
            item.discount = l.discount;
            item.conversionFactor = l.conversionFactor;
            items.push_back(item);
        }
        // The order and its items are written in one database call, the order first because each
        // item carries its id.
        await(scope.database().run([row, items](SqlConnection &c) {
            c.insert(row);
            for (const OrderItemsCompanion &item : items)
                c.insert(item);
        }));
        return id;
    }

    std::optional<Order> order(const QString &id)
    {
        return await(
            scope.database().run([id](SqlConnection &c) { return c.selectSingle<OrdersTable>(u"id = ?"_qs, {id}); }));
    }

    void open(const QString &location, QSize size = {900, 1000})
    {
        // Later calls reuse the router and its view, so a test can move between routes without
        // losing the window's layout.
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
        // Deferred deletions are sent explicitly because processEvents() alone may leave them
        // pending. Handling one event can post another, hence three rounds. The number is fixed:
        // nothing here waits for a particular result.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    template <class T> T *visible() const
    {
        // With several visible matches the last one found wins; null means none is visible.
        // isVisible() also needs the window to be shown, so open() comes first.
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
        // An empty string stands for no snack bar.
        return bar ? bar->text() : QString();
    }
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};
