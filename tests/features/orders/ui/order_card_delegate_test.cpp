/*
 * Checks the order card through the layout its delegate computes, without comparing painted
 * pixels. Orders are stored first, then a model is loaded over them and handed to a delegate and a
 * list view; a card is then laid out at a chosen width and its pieces are looked up by part. From
 * 240 pixels on the card has the full layout, below that a compact one with fewer parts. The
 * expected texts and colours belong to the light theme, and to English unless a test switches the
 * language. The last test shows the view and sends real mouse events.
 */
#include "features/orders/ui/widgets/order_card_delegate.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "features/orders/data/order_rows.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/ui/widgets/order_card_badges.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The order card as the list paints it: which layout a cell width gives, what each badge says,
// and where a click on the card goes.

namespace {

using Part = OrderCardPart;

struct OrderCardDelegateTest : ::testing::Test
{
    OrderCardDelegateTest()
    {
        // The active language outlives a single test, so it is cleared before and after each one.
        // Without that, the test that switches to Arabic could change the texts of the next.
        AppLocalizations::clearActive();
        view.setUniformItemSizes(true);
        view.setSelectionMode(QAbstractItemView::NoSelection);
        // The expected colours are taken from the light theme, so the view must not follow the
        // system's palette.
        view.setPalette(AppTheme::of(Brightness::Light).palette());
        // The lines added by the tests all refer to this product.
        OrderRows::addProduct(db(), productId);
    }
    ~OrderCardDelegateTest() override { AppLocalizations::clearActive(); }

    AppDatabase &db() { return scope.database(); }

    // An order as the till or a pull would store it, with lines of the given quantities.
    QString add(OrdersCompanion order, const std::vector<std::pair<double, double>> &linesOfQuantityAndProfit = {})
    {
        const QString id = order.id.value();
        await(db().insert(order));
        int n = 0;
        for (const auto &[quantity, profitEach] : linesOfQuantityAndProfit) {
            OrderItemsCompanion item = OrderItemsCompanion::insert(OrderRows::newId(), id, productId,
                                                                   u"Line "_qs + QString::number(++n), quantity, 10);
            // The price is fixed at 10 and the cost is derived from it, so the second number of a
            // pair is the profit for one unit: {2.5, 1} earns 2.5 in all, and -3 means a cost of
            // 13.
            item.purchasePrice = 10 - profitEach;
            await(db().insert(item));
        }
        return id;
    }
    static OrdersCompanion order(const QString &id, double amount = 100)
    {
        OrdersCompanion row = OrdersCompanion::insert(id, amount);
        // Fully paid unless a test lowers the paid amount afterwards.
        row.paidAmount = amount;
        return row;
    }

    // The list of the orders added so far, once every row is in with its figures.
    void load(int rows)
    {
        modelHolder = std::make_unique<OrderListModel>(scope.appScope());
        // The view is the parent and deletes the delegate; the pointer kept here is only for
        // access.
        delegate = new OrderCardDelegate(model(), &view);
        view.setModel(modelHolder.get());
        view.setItemDelegate(delegate);
        OrderListModel &model = *modelHolder;
        // Each poll asks for the rows it needs and stops at the first that is not in. If the wait
        // times out, the assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] {
            if (model.rowCount() != rows)
                return false;
            for (int row = 0; row < rows; ++row)
                if (!model.orderAt(row) || !model.figuresAt(row))
                    return false;
            return true;
        }));
    }
    OrderListModel &model() { return *modelHolder; }
    QModelIndex indexOf(const QString &id)
    {
        // Finds only orders whose page is held, which load() has made sure of. For an unknown id
        // the index is invalid.
        OrderListModel &model = *modelHolder;
        for (int row = 0; row < model.rowCount(); ++row)
            if (const Order *o = model.orderAt(row); o && o->id == id)
                return model.index(row);
        return {};
    }
    // The card of the order as it is drawn in a cell giving it `cardWidth`.
    OrderCardLayout card(const QString &id, int cardWidth = 420)
    {
        // The cell is wider than the card by the spacing: a card of 240 needs a cell of 250. The
        // delegate is told the cell size before it is asked for the layout.
        delegate->setCell(QSize(cardWidth + spacing, 220), spacing);
        const std::optional<OrderCardLayout> layout =
            delegate->layoutFor(indexOf(id), QRect(0, 0, cardWidth + spacing, 220), &view);
        EXPECT_TRUE(layout.has_value());
        return *layout;
    }
    static QStringList texts(const OrderCardLayout &layout, Part part)
    {
        // Copies the texts, so a temporary layout may be passed in. An empty list means that the
        // card has no such part.
        QStringList out;
        for (const OrderCardPiece *piece : layout.findAll(part))
            out << piece->text;
        return out;
    }

    const int spacing = 10;
    // Initialised before the constructor body runs, which already stores a product under this id.
    const QString productId = OrderRows::newId();
    // Declared before the view and the model and so destroyed after them, since the model reads
    // from its database.
    TestScope scope;
    QListView view;
    std::unique_ptr<OrderListModel> modelHolder;
    OrderCardDelegate *delegate = nullptr;
};

TEST_F(OrderCardDelegateTest, ACardOfTwoHundredFortyPixelsShowsEveryDetailANarrowerOneTheCompactLayout)
{
    // The limit itself still belongs to the full layout.
    EXPECT_TRUE(OrderCardDelegate::usesStandardLayout(240));
    EXPECT_FALSE(OrderCardDelegate::usesStandardLayout(239.9));

    // Partly paid, partly returned and with a profit of 2 x 1, so the parts that depend on the
    // order's data have a reason to appear. What the compact card then lacks is missing because of
    // its width.
    OrdersCompanion row = order(u"a1"_qs, 80);
    row.paidAmount = 30;
    row.returnStatus = u"partial"_qs;
    add(row, {{2, 1}});
    load(1);

    const OrderCardLayout standard = card(u"a1"_qs, 240);
    EXPECT_TRUE(standard.isStandard());
    for (const Part part : {Part::origin, Part::returned, Part::firstProduct, Part::date, Part::itemCount,
                            Part::payment, Part::profit})
        EXPECT_NE(standard.find(part), nullptr) << int(part);

    const OrderCardLayout compact = card(u"a1"_qs, 239);
    EXPECT_FALSE(compact.isStandard());
    // These stay even on the narrow card. The repair button is there because the order has no
    // server id.
    for (const Part part : {Part::paymentTile, Part::sync, Part::amount, Part::reference, Part::status,
                            Part::repairButton})
        EXPECT_NE(compact.find(part), nullptr) << int(part);
    for (const Part part : {Part::origin, Part::returned, Part::firstProduct, Part::date, Part::itemCount,
                            Part::payment, Part::profit, Part::profitIcon})
        EXPECT_EQ(compact.find(part), nullptr) << int(part);
}

TEST_F(OrderCardDelegateTest, TheReferenceIsTheLastEightCharactersOfTheIdUpperCased)
{
    add(order(u"ab12"_qs));
    add(order(u"3f2a9c1e-0b7d-4e55-9a10-77c4d2e8f01b"_qs));
    load(2);
    // An id shorter than eight characters is shown whole.
    EXPECT_EQ(texts(card(u"ab12"_qs), Part::reference), QStringList{u"#AB12"_qs});
    EXPECT_EQ(texts(card(u"3f2a9c1e-0b7d-4e55-9a10-77c4d2e8f01b"_qs), Part::reference), QStringList{u"#D2E8F01B"_qs});
    EXPECT_EQ(texts(card(u"ab12"_qs, 200), Part::reference), QStringList{u"#AB12"_qs});
}

TEST_F(OrderCardDelegateTest, TheStatusIsReadLowerCasedAndAnUnknownOneShowsAsStoredOnTheNeutralTone)
{
    OrdersCompanion upper = order(u"s1"_qs);
    upper.orderStatus = u"PENDING"_qs;
    OrdersCompanion unknown = order(u"s2"_qs);
    unknown.orderStatus = u"on_hold"_qs;
    add(upper);
    add(unknown);
    load(2);

    // Held in a variable while the pointers from find() are in use.
    const OrderCardLayout first = card(u"s1"_qs);
    const OrderCardPiece *pending = first.find(Part::status);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->text, u"Pending"_qs);
    // The upper-case status gets both the label and the colour of a pending order, not just one of
    // them.
    EXPECT_EQ(pending->fill, StatusColors::resolve(AppColors::warn, Brightness::Light).background);
    const OrderCardLayout second = card(u"s2"_qs);
    const OrderCardPiece *onHold = second.find(Part::status);
    ASSERT_NE(onHold, nullptr);
    // The stored text is shown unchanged, underscore included.
    EXPECT_EQ(onHold->text, u"on_hold"_qs);
    EXPECT_EQ(onHold->fill, StatusColors::resolve(app_colors_detail::argb(0xFF8A847E), Brightness::Light).background);
}

struct ReturnCase
{
    QString returnStatus;
    // Empty when no badge is expected.
    std::optional<QString> badge;
    // Only a full return strikes the text through; a partial one has the badge alone.
    bool struckThrough;
};

// The return tests are case-sensitive, and the badge reads Arabic in the English interface too.
TEST_F(OrderCardDelegateTest, OnlyAFullOrPartialReturnShowsTheReturnBadge)
{
    const ReturnCase cases[] = {
        {u"full"_qs, u"مرتجع"_qs, true},
        {u"partial"_qs, u"مرتجع جزئي"_qs, false},
        {u"FULL"_qs, std::nullopt, false},
        {u"none"_qs, std::nullopt, false},
    };
    for (const ReturnCase &c : cases) {
        // The return status doubles as the order's id, so full and FULL are two orders, and the
        // lookup by id has to tell their case apart.
        OrdersCompanion row = order(c.returnStatus);
        row.returnStatus = c.returnStatus;
        add(row);
    }
    load(int(std::size(cases)));
    for (const ReturnCase &c : cases) {
        SCOPED_TRACE(c.returnStatus.toStdString());
        // One width for each of the two layouts.
        for (const int width : {420, 200}) {
            const OrderCardLayout layout = card(c.returnStatus, width);
            const OrderCardPiece *badge = layout.find(Part::returned);
            // The compact card has no room for the badge, so there the line through the amount is
            // the only sign of a full return.
            if (c.badge && layout.isStandard()) {
                ASSERT_NE(badge, nullptr);
                EXPECT_EQ(badge->text, *c.badge);
            } else {
                EXPECT_EQ(badge, nullptr);
            }
            // The standard card strikes the reference through, the compact one its amount.
            const OrderCardPiece *struck = layout.find(layout.isStandard() ? Part::reference : Part::amount);
            ASSERT_NE(struck, nullptr);
            EXPECT_EQ(struck->font.strikeOut(), c.struckThrough);
            // Compared in both directions: the error colour has to be there with the line and
            // absent without it.
            EXPECT_EQ(struck->color == AppTheme::of(Brightness::Light).colorScheme.error, c.struckThrough);
        }
    }
}

// The method is compared exactly: "Cash" is not cash.
TEST_F(OrderCardDelegateTest, ThePaymentTileShowsTheMethodsIconInTheSourcesColour)
{
    // Method, source, icon, colour. The source, unlike the method, is matched in any case:
    // POS_MOBILE gets its own colour. An unknown method falls back to the receipt and an unknown
    // source to the colour of the till.
    const std::tuple<QString, QString, OrderIcon, QColor> cases[] = {
        {u"cash"_qs, u"pos"_qs, OrderIcon::banknotes, AppColors::accent},
        {u"card"_qs, u"POS_MOBILE"_qs, OrderIcon::creditCard, AppColors::info},
        {u"bank_transfer"_qs, u"pos_web"_qs, OrderIcon::bank, app_colors_detail::argb(0xFF6B5B8F)},
        {u"Cash"_qs, u"online"_qs, OrderIcon::receipt, AppColors::danger},
        {u"cheque"_qs, u"kiosk"_qs, OrderIcon::receipt, AppColors::accent},
    };
    int n = 0;
    for (const auto &[method, source, icon, colour] : cases) {
        OrdersCompanion row = order(u"p"_qs + QString::number(++n));
        row.paymentMethod = method;
        row.source = source;
        add(row);
    }
    load(n);
    // Starts over, so that the ids are made in the same order as when the rows were stored.
    n = 0;
    for (const auto &[method, source, icon, colour] : cases) {
        SCOPED_TRACE(method.toStdString());
        const OrderCardLayout layout = card(u"p"_qs + QString::number(++n));
        const OrderCardPiece *tile = layout.find(Part::paymentTile);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->icon, icon);
        EXPECT_EQ(tile->color, colour);
        // The background is the icon's own colour at 8 percent.
        EXPECT_EQ(tile->fill, AppColors::withOpacity(colour, 0.08));
    }
}

struct PaymentCase
{
    double total;
    double paid;
    // In the order in which they are drawn; a partly paid order has two.
    QStringList pills;
};

TEST_F(OrderCardDelegateTest, ThePaymentRowTellsHowFarTheOrderIsPaidWithinACent)
{
    // At 99.995 of 100 only 0.005 is missing, less than a cent, so the order counts as paid. A
    // single cent paid on 50 still counts as unpaid, with 49.99 remaining. A total of zero or
    // below is paid whatever the paid amount says.
    const PaymentCase cases[] = {
        {100, 99.995, {u"Fully paid"_qs}},
        {0, 0, {u"Fully paid"_qs}},
        {-40, -40, {u"Fully paid"_qs}},
        {-40, 0, {u"Fully paid"_qs}},
        {50, 0.01, {u"Unpaid · remaining 49.99"_qs}},
        {1250, 0, {u"Unpaid · remaining 1,250.00"_qs}},
        {100, 40, {u"Paid 40.00 of 100.00"_qs, u"Remaining 60.00"_qs}},
    };
    int n = 0;
    for (const PaymentCase &c : cases) {
        OrdersCompanion row = order(u"m"_qs + QString::number(++n), c.total);
        row.paidAmount = c.paid;
        add(row);
    }
    load(n);
    n = 0;
    for (const PaymentCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.paid).arg(c.total).toStdString());
        EXPECT_EQ(texts(card(u"m"_qs + QString::number(++n)), Part::payment), c.pills);
    }
    // Asked of the badge function directly: false selects the Arabic text without switching the
    // language of the interface. Only the first of the two pills is compared.
    EXPECT_EQ(OrderCardBadges::paymentRow(100, 40, false, Brightness::Light).front().text,
              u"مدفوع 40.00 من 100.00"_qs);
}

struct SyncCase
{
    bool synced;
    std::optional<QString> serverId;
    std::optional<QString> customerId;
    QString badge;
    bool repairButton;
};

// The badge follows the synced flag alone; the repair button anything the server does not hold,
// except a refund, which is never sent as a sale.
TEST_F(OrderCardDelegateTest, TheSyncBadgeAndTheRepairButton)
{
    // The button appears when the flag is unset or the server id is missing: the first order is
    // marked synced but has no id, the third has an id but is not synced. The last lacks both, yet
    // its customer field marks it as a refund.
    const SyncCase cases[] = {
        {true, std::nullopt, std::nullopt, u"Synced"_qs, true},
        {false, std::nullopt, std::nullopt, u"Pending"_qs, true},
        {false, u"42"_qs, std::nullopt, u"Pending"_qs, true},
        {true, u"43"_qs, std::nullopt, u"Synced"_qs, false},
        {false, std::nullopt, u"refund:a1"_qs, u"Pending"_qs, false},
    };
    int n = 0;
    for (const SyncCase &c : cases) {
        OrdersCompanion row = order(u"y"_qs + QString::number(++n));
        row.synced = c.synced;
        row.serverId = c.serverId;
        row.customerId = c.customerId;
        add(row);
    }
    load(n);
    n = 0;
    for (const SyncCase &c : cases) {
        const QString id = u"y"_qs + QString::number(++n);
        SCOPED_TRACE(id.toStdString());
        for (const int width : {420, 200}) {
            const OrderCardLayout layout = card(id, width);
            EXPECT_EQ(texts(layout, Part::sync), QStringList{c.badge});
            const OrderCardPiece *button = layout.find(Part::repairButton);
            EXPECT_EQ(button != nullptr, c.repairButton);
            if (button) {
                // Arabic even here, where the badge beside it is in English.
                EXPECT_EQ(button->text, u"إعادة المزامنة"_qs);
            }
        }
    }
}

TEST_F(OrderCardDelegateTest, UnderTheAmountTheProfitAndBesideTheDateTheItemCountCutToAWholeNumber)
{
    // Profit is added up over the lines: 2.5 x 1 is a gain, 0.5 x 0 breaks even, and -2 with -3
    // makes -5.
    add(order(u"f1"_qs), {{2.5, 1}});       // profit 2.5
    add(order(u"f2"_qs), {{0.5, 0}});       // profit 0
    add(order(u"f3"_qs), {{1, -2}, {1, -3}}); // a loss of 5
    add(order(u"f4"_qs));
    load(4);

    const OrderCardLayout gain = card(u"f1"_qs);
    EXPECT_EQ(texts(gain, Part::itemCount), QStringList{u"2 items"_qs});
    EXPECT_EQ(texts(gain, Part::firstProduct), QStringList{u"Line 1"_qs});
    EXPECT_EQ(texts(gain, Part::profit), QStringList{u"2.50"_qs});
    EXPECT_EQ(gain.find(Part::profitIcon)->icon, OrderIcon::trendUp);
    EXPECT_EQ(gain.find(Part::profit)->color, AppColors::accent);

    const OrderCardLayout even = card(u"f2"_qs);
    // Half a unit is cut to 0 and still shown, because the order has a line. A profit of exactly
    // zero takes both the figure and its arrow away.
    EXPECT_EQ(texts(even, Part::itemCount), QStringList{u"0 items"_qs});
    EXPECT_EQ(even.find(Part::profit), nullptr);
    EXPECT_EQ(even.find(Part::profitIcon), nullptr);

    const OrderCardLayout loss = card(u"f3"_qs);
    EXPECT_EQ(texts(loss, Part::profit), QStringList{u"-5.00"_qs});
    EXPECT_EQ(loss.find(Part::profitIcon)->icon, OrderIcon::trendDown);
    EXPECT_EQ(loss.find(Part::profit)->color, AppColors::danger);
    // With several lines the card names the first one.
    EXPECT_EQ(texts(loss, Part::firstProduct), QStringList{u"Line 1"_qs});

    // Without any lines the count disappears altogether instead of reading 0 items.
    const OrderCardLayout bare = card(u"f4"_qs);
    for (const Part part : {Part::itemCount, Part::firstProduct, Part::profit})
        EXPECT_EQ(bare.find(part), nullptr) << int(part);
    EXPECT_EQ(texts(bare, Part::amount), QStringList{u"100.00"_qs});
}

// Right to left the card is the mirror of itself: the tile at the right, the amount at the left,
// and its own texts in Arabic; the shared status label follows the interface language.
TEST_F(OrderCardDelegateTest, RightToLeftTheCardIsMirroredAndSpeaksArabic)
{
    OrdersCompanion row = order(u"r1"_qs, 50);
    row.paidAmount = 0;
    row.orderStatus = u"completed"_qs;
    add(row, {{3, 1}});
    load(1);
    // Language and direction are two separate settings, and both are made before the card is laid
    // out. The fixture's destructor takes the language back.
    AppLocalizations::setActive(u"ar"_qs);
    view.setLayoutDirection(Qt::RightToLeft);

    const OrderCardLayout layout = card(u"r1"_qs, 420);
    // The middle of the cell, 430 / 2 = 215. The tile has to lie wholly to the right of it and the
    // amount wholly to the left.
    const qreal middle = (420 + spacing) / 2.0;
    EXPECT_GT(layout.find(Part::paymentTile)->box.left(), middle);
    EXPECT_LT(layout.find(Part::amount)->box.right(), middle);
    EXPECT_EQ(texts(layout, Part::status), QStringList{u"مكتمل"_qs});
    EXPECT_EQ(texts(layout, Part::sync), QStringList{u"قيد الانتظار"_qs});
    EXPECT_EQ(texts(layout, Part::origin), QStringList{u"التطبيق"_qs});
    EXPECT_EQ(texts(layout, Part::payment), QStringList{u"غير مدفوع · متبقي 50.00"_qs});
    EXPECT_EQ(texts(layout, Part::itemCount), QStringList{u"3 منتجات"_qs});
    // Every part stays inside the card.
    const QRectF frame = delegate->cardRect(QRect(0, 0, 420 + spacing, 220));
    for (const OrderCardPiece &piece : layout.pieces())
        EXPECT_TRUE(frame.contains(piece.box)) << int(piece.part);
}

// The list's cells share one height: that of the fullest card, so no card is cut off.
TEST_F(OrderCardDelegateTest, AListCellIsTallEnoughForTheFullestCard)
{
    // Fills the card as far as it goes: a long id, a large amount, a part payment with its two
    // pills, a partial return, and a loss of 12 x 3.
    OrdersCompanion row = order(u"00000000-0000-4000-8000-00000000abcd"_qs, 987654.32);
    row.paidAmount = 12345.67;
    row.orderStatus = u"processing"_qs;
    row.returnStatus = u"partial"_qs;
    row.source = u"pos_mobile"_qs;
    add(row, {{12, -3}});
    load(1);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        view.setLayoutDirection(direction);
        // These are widths of the cell, spacing included: 250 leaves a card of 240, the narrowest
        // that still has the full layout.
        for (const int width : {250, 380, 1200}) {
            // The height is worked out from width, spacing and view alone, without an order, so it
            // has to suffice for whatever row is drawn in it.
            const int height = OrderCardDelegate::listCellHeight(width, spacing, &view);
            delegate->setCell(QSize(width, height), spacing);
            const QRect cell(0, 0, width, height);
            const std::optional<OrderCardLayout> layout = delegate->layoutFor(indexOf(row.id.value()), cell, &view);
            ASSERT_TRUE(layout);
            const QRectF frame = delegate->cardRect(cell);
            // A piece that sticks out of the frame on any side fails, so this catches a height
            // that is too small as well as a row that is too wide.
            for (const OrderCardPiece &piece : layout->pieces())
                EXPECT_TRUE(frame.contains(piece.box)) << width << " " << int(piece.part);
        }
    }
}

// The repair button takes its own click; anywhere else the card is the view's ordinary click.
TEST_F(OrderCardDelegateTest, AClickOnTheRepairButtonAsksForTheRepairAndNotForTheDetail)
{
    OrdersCompanion row = order(u"c1"_qs);
    // Not synced and without a server id, so the button is shown.
    row.synced = false;
    add(row);
    load(1);
    delegate->setCell(QSize(400, 200), spacing);
    view.resize(420, 400);
    view.show();
    // The view must be on screen first: the rectangles and the mouse events below depend on its
    // final layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kTestWaitMs));
    QSignalSpy repairs(delegate, &OrderCardDelegate::repairRequested);
    QSignalSpy clicks(&view, &QAbstractItemView::clicked);

    const QModelIndex index = indexOf(u"c1"_qs);
    const QRect cell = view.visualRect(index);
    // Computed from the row's rectangle in the viewport, so its centre can be clicked as it is.
    const QRect button = delegate->repairButtonRect(index, cell, &view);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(repairs.count(), 1);
    // The signal carries the order's id, not its row.
    EXPECT_EQ(repairs.front().front().toString(), u"c1"_qs);
    // The view must not see this click, or it would open the detail as well.
    EXPECT_EQ(clicks.count(), 0);

    // The amount serves as a spot on the card that lies outside the button.
    const QPoint elsewhere = delegate->layoutFor(index, cell, &view)->find(Part::amount)->box.center().toPoint();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, elsewhere);
    EXPECT_EQ(repairs.count(), 1);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.front().front().toModelIndex(), index);

    // A press that starts on the button and is let go elsewhere is neither.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button.center());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, elsewhere);
    // Both counts stay at the 1 left by the two clicks before.
    EXPECT_EQ(repairs.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
