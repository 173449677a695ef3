/*
 * Opens the checkout sheet over a till with a filled cart and registers its pictures.
 * tillWithCart() prepares database, cart and window, and leaves a pointer to the scope on the
 * window, because the later steps receive only the window. Those steps then open the sheet, find
 * its fields by object name and operate them, letting events run after each action. The names are
 * used without a null check, so they must match the ones the sheet gives its widgets.
 */
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/checkout_provider.h"
#include "features/pos/ui/widgets/checkout_sheet.h"
#include "products_table.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

namespace {
// Always runs for the full 150 ms, since it has no condition to watch. Deferred deletions are sent
// explicitly because processEvents() called outside a running loop does not deliver them, and
// widgets given to deleteLater() would linger in the picture.
void settleEvents()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Works only for a window made by tillWithCart(). The property holds a bare pointer, so the cast
// cannot check its type, and a window without it would give a null reference.
AppScope &sceneScope(QWidget &window)
{
    return *static_cast<AppScope *>(window.property("sceneScope").value<void *>());
}

// Expects the row to exist: value() has no fallback for an unknown id. The query captures the id
// by value and so keeps its own copy.
Product product(AppScope &scope, const QString &id)
{
    auto read = scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<ProductsTable>(QStringLiteral("id = ?"), {id}); });
    return QCoro::waitFor(read).value();
}

// A morning sale at the seeded shop: milk, labneh, bread and dates by the kilo, for the shop's
// cash customer.
QWidget *tillWithCart(SceneContext &context)
{
    // The catalogue has to be there before the cart is filled, as the products are read back from
    // the database.
    seedCatalogue(context.scope);
    seedLedger(context.scope);
    const bool arabic = context.language == u"ar";
    ContactsCompanion cash =
        ContactsCompanion::insert(QStringLiteral("c-cash"), arabic ? u"عميل نقدي"_qs : u"Cash Customer"_qs);
    cash.isCustomer = true;
    cash.synced = true;
    // Waited for before the shell is built, so the customer is in the table when the till first
    // reads it.
    QCoro::waitFor(context.scope.appDatabase().insert(cash));

    // Before discount and tax the goods come to 82.25: milk 13, labneh 9.25, bread 12 and dates
    // 48. The amounts typed in the scenes depend on this, 100 being more than the sum and 50 less.
    CartNotifier &cart = context.scope.service<CartNotifier>();
    cart.addProduct(product(context.scope, u"p-milk"_qs));
    cart.updateQuantity(u"p-milk"_qs, 2);
    cart.addProduct(product(context.scope, u"p-labneh"_qs));
    cart.addProduct(product(context.scope, u"p-bread"_qs));
    cart.updateQuantity(u"p-bread"_qs, 3);
    cart.updateItemDiscount(u"p-bread"_qs, 0.5);
    cart.addProduct(product(context.scope, u"p-dates"_qs));
    cart.updateQuantity(u"p-dates"_qs, 1.5);

    QWidget *window = shellAt(context, QStringLiteral("/pos"));
    // Stored as void*, which QVariant takes without a registered type. The window does not own the
    // scope, so the scope has to outlive every use of the property.
    window->setProperty("sceneScope", QVariant::fromValue<void *>(&context.scope));
    return window;
}

// Lets the till settle before the sheet goes over it, and the sheet before its content is handed
// out. The cast gives null if the content is something else, and callers do not check for that.
CheckoutSheet *openCheckout(QWidget &window)
{
    settleEvents();
    VSheet *sheet = CheckoutSheet::open(&window, sceneScope(window));
    settleEvents();
    return qobject_cast<CheckoutSheet *>(sheet->content());
}

// Sets the text through the field's controller rather than by key strokes, replacing what was
// there.
void type(CheckoutSheet *sheet, const char *field, const QString &text)
{
    sheet->findChild<VTextField *>(QString::fromLatin1(field))->controller()->setText(text);
    settleEvents();
}

// Scrolls just far enough to show the widget, with 16 pixels to spare above or below and none at
// the sides. The sheet must have been laid out by then, or the target's position is not yet right.
void scrollTo(CheckoutSheet *sheet, const char *name)
{
    auto *scroll = sheet->findChild<QScrollArea *>(QStringLiteral("checkoutScroll"));
    QWidget *target = sheet->findChild<QWidget *>(QString::fromLatin1(name));
    scroll->ensureWidgetVisible(target, 0, 16);
    settleEvents();
}
} // namespace

// Checkout over the till: paid in cash with change due (also on a laptop's screen), by card with an amount still owed,
// the customer picker open, and a refusal of the shelf told in the error snack bar.
void registerCheckoutScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("checkout-cash"), tillWithCart, [](QWidget &window) {
                      CheckoutSheet *sheet = openCheckout(window);
                      type(sheet, "checkoutReceivedField", u"100"_qs);
                      scrollTo(sheet, "checkoutChangeDueBox");
                  }});
    registry.add({QStringLiteral("checkout-laptop"),
                  tillWithCart,
                  [](QWidget &window) {
                      CheckoutSheet *sheet = openCheckout(window);
                      type(sheet, "checkoutReceivedField", u"100"_qs);
                  },
                  {laptopSize}});
    registry.add({QStringLiteral("checkout-card"), tillWithCart, [](QWidget &window) {
                      // Card is chosen before the sheet opens, so the sheet is built with that
                      // choice and the field for the paid amount can be found.
                      sceneScope(window).service<CheckoutSelections>().setSelectedPayment(PaymentMethod::card);
                      CheckoutSheet *sheet = openCheckout(window);
                      type(sheet, "checkoutPaidField", u"50"_qs);
                  }});
    registry.add({QStringLiteral("checkout-customer-picker"), tillWithCart, [](QWidget &window) {
                      CheckoutSheet *sheet = openCheckout(window);
                      QWidget *header = sheet->findChild<QWidget *>(QStringLiteral("customerPickerHeader"));
                      // A point 20 pixels in from the left and halfway down, inside the header
                      // whatever its height.
                      const QPointF at(20, header->height() / 2.0);
                      QMouseEvent press(QEvent::MouseButtonPress, at, header->mapToGlobal(at), Qt::LeftButton,
                                        Qt::LeftButton, Qt::NoModifier);
                      // The button that changed is the left one, but none is held any more, hence
                      // NoButton for the state. sendEvent() delivers at once and does not take the
                      // event over, so both can live on the stack.
                      QMouseEvent release(QEvent::MouseButtonRelease, at, header->mapToGlobal(at), Qt::LeftButton,
                                          Qt::NoButton, Qt::NoModifier);
                      QCoreApplication::sendEvent(header, &press);
                      QCoreApplication::sendEvent(header, &release);
                      settleEvents();
                      scrollTo(sheet, "customerPickerBody");
                  }});
    registry.add({QStringLiteral("checkout-error"), tillWithCart, [](QWidget &window) {
                      AppScope &scope = sceneScope(window);
                      // Two jars of labneh went from the shelf after they were rung up.
                      CartNotifier &cart = scope.service<CartNotifier>();
                      // The seed puts 3 labneh on the shelf and the cart asks for all of them.
                      // With the stock then lowered to 1, the order wants two more than there are.
                      cart.updateQuantity(u"p-labneh"_qs, 3);
                      // Written directly to the table and waited for, so the lower stock is in
                      // place before the order button is clicked.
                      QCoro::waitFor(scope.appDatabase().rawExecute(
                          QStringLiteral("UPDATE products SET quantity = 1 WHERE id = 'p-labneh'")));
                      CheckoutSheet *sheet = openCheckout(window);
                      sheet->findChild<VButton *>(QStringLiteral("checkoutPlaceOrder"))->click();
                      settleEvents();
                      // Checkout lifted the pause when it was done; the made-up shop stays unvisited.
                      scope.syncEngine().pause();
                  }});
}
