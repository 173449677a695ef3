#include "features/brands/data/brand_repository.h"
#include "features/categories/data/category_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/units/data/unit_repository.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "sync_shop.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/app_scope.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_timestamps.h"
#include "push_store.h"
#include "tenant_state.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>

// A record edited on the device while its change waits in the queue, then pulled whole from a
// server that still holds the old values, then pushed: the device's edit is what both ends keep.

using json = nlohmann::ordered_json;

namespace {

struct QueuedEditShop : SyncShop
{
    AppScope &app() { return scope.appScope(); }
    // The whole list, as a first sync or a repaired cursor asks for it.
    void pullWhole(const QString &entity)
    {
        SyncTimestamps::clear(scope.preferences(), entity);
        pull(entity);
    }
    // A record the server and the device both hold, synced; returns the local id.
    QString shared(const QString &resource, const QString &table, json onServer,
                   const std::vector<std::pair<QString, SqlValue>> &local)
    {
        onServer["version"] = 1;
        const qint64 serverId = store().insert(resource, std::move(onServer));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        std::vector<std::pair<QString, SqlValue>> values = local;
        values.push_back({u"server_id"_qs, QString::number(serverId)});
        values.push_back({u"synced"_qs, qint64(1)});
        MinimalRows::insert(db, table, id, values);
        return id;
    }
    qint64 serverIdOf(const QString &table, const QString &id)
    {
        return texts(db, u"SELECT server_id FROM "_qs + table + u" WHERE id = ?"_qs, {id}).value(0).toLongLong();
    }
};

struct QueuedEditCase
{
    const char *name;
    QString entity;   // the pull
    QString resource; // the server's
    QString table;
    // The shared record on both ends; returns the local id.
    std::function<QString(QueuedEditShop &)> make;
    std::function<void(QueuedEditShop &, const QString &id)> edit;
    // The local column the edit changed and what it holds afterwards.
    QString column;
    QString edited;
    // What the server holds once the edit was pushed: the member and its text, or nothing for a
    // record the edit deleted.
    const char *member;
    std::string onServer;
};

QString makeProduct(QueuedEditShop &shop)
{
    return shop.shared(u"product"_qs, u"products"_qs,
                       {{"name", "Tea"}, {"selling_price", 5.0}, {"quantity", 3.0}, {"status", 1}},
                       {{u"name"_qs, u"Tea"_qs}, {u"selling_price"_qs, 5.0}, {u"quantity"_qs, 3.0}});
}

QString makeVariant(QueuedEditShop &shop)
{
    const QString product =
        shop.shared(u"product"_qs, u"products"_qs, {{"name", "Shirt"}, {"has_variants", true}, {"status", 1}},
                    {{u"name"_qs, u"Shirt"_qs}, {u"has_variants"_qs, qint64(1)}});
    const qint64 productOnServer = shop.serverIdOf(u"products"_qs, product);
    return shop.shared(u"product-variant"_qs, u"product_variants"_qs,
                       {{"product_id", productOnServer}, {"name", "Large"}, {"selling_price", 9.0}},
                       {{u"product_id"_qs, product}, {u"name"_qs, u"Large"_qs}, {u"selling_price"_qs, 9.0}});
}

std::vector<QueuedEditCase> queuedEditCases()
{
    return {
        {"a product's price", u"products"_qs, u"product"_qs, u"products"_qs, makeProduct,
         [](QueuedEditShop &shop, const QString &id) {
             ProductChanges changes;
             changes.sellingPrice = 7.5;
             changes.quantity = 3.0;
             await(shop.app().service<ProductRepository>().update(id, changes));
         },
         u"selling_price"_qs, u"7.5"_qs, "selling_price", "7.5"},
        {"a product deleted",
         u"products"_qs,
         u"product"_qs,
         u"products"_qs,
         makeProduct,
         [](QueuedEditShop &shop, const QString &id) { await(shop.app().service<ProductRepository>().remove(id)); },
         u"active"_qs,
         u"0"_qs,
         nullptr,
         {}},
        {"a variant's name", u"product_variants"_qs, u"product-variant"_qs, u"product_variants"_qs, makeVariant,
         [](QueuedEditShop &shop, const QString &id) {
             VariantFields fields;
             fields.name = u"Extra large"_qs;
             fields.sellingPrice = 9.0;
             await(shop.app().service<ProductVariantRepository>().update(id, fields));
         },
         u"name"_qs, u"Extra large"_qs, "name", "\"Extra large\""},
        {"a category's name", u"categories"_qs, u"category"_qs, u"categories"_qs,
         [](QueuedEditShop &shop) {
             return shop.shared(u"category"_qs, u"categories"_qs, {{"name", "Drinks"}, {"status", 1}},
                                {{u"name"_qs, u"Drinks"_qs}});
         },
         [](QueuedEditShop &shop, const QString &id) {
             await(shop.app().service<CategoryRepository>().update(id, u"Hot drinks"_qs, {}, {}, 0));
         },
         u"name"_qs, u"Hot drinks"_qs, "name", "\"Hot drinks\""},
        {"a brand's name", u"brands"_qs, u"brand"_qs, u"brands"_qs,
         [](QueuedEditShop &shop) {
             return shop.shared(u"brand"_qs, u"brands"_qs, {{"name", "Acme"}, {"status", 1}},
                                {{u"name"_qs, u"Acme"_qs}});
         },
         [](QueuedEditShop &shop, const QString &id) {
             await(shop.app().service<BrandRepository>().update(id, u"Acme Gold"_qs, {}));
         },
         u"name"_qs, u"Acme Gold"_qs, "name", "\"Acme Gold\""},
        {"a unit's name", u"units"_qs, u"unit"_qs, u"units"_qs,
         [](QueuedEditShop &shop) {
             return shop.shared(u"unit"_qs, u"units"_qs, {{"name", "Box"}, {"status", 1}}, {{u"name"_qs, u"Box"_qs}});
         },
         [](QueuedEditShop &shop, const QString &id) {
             await(shop.app().service<UnitRepository>().update(id, u"Crate"_qs, {}, {}));
         },
         u"name"_qs, u"Crate"_qs, "name", "\"Crate\""},
        {"a contact's phone", u"contacts"_qs, u"contact"_qs, u"contacts"_qs,
         [](QueuedEditShop &shop) {
             return shop.shared(u"contact"_qs, u"contacts"_qs,
                                {{"name", "Sara"}, {"phone", "0501"}, {"type", "customer"}},
                                {{u"name"_qs, u"Sara"_qs}, {u"phone"_qs, u"0501"_qs}, {u"is_customer"_qs, qint64(1)}});
         },
         [](QueuedEditShop &shop, const QString &id) {
             ContactFields fields;
             fields.name = u"Sara"_qs;
             fields.phone = u"0777"_qs;
             fields.isCustomer = true;
             await(shop.app().service<ContactRepository>().update(id, fields));
         },
         u"phone"_qs, u"0777"_qs, "phone", "\"0777\""},
    };
}

} // namespace

TEST(QueuedEditPull, anEditWaitingInTheQueueOutlivesAPullAndReachesTheServer)
{
    for (const QueuedEditCase &c : queuedEditCases()) {
        SCOPED_TRACE(c.name);
        QueuedEditShop shop;
        const QString id = c.make(shop);
        const qint64 serverId = shop.serverIdOf(c.table, id);
        c.edit(shop, id);

        shop.pullWhole(c.entity);
        const QString held = u"SELECT "_qs + c.column + u" FROM "_qs + c.table + u" WHERE id = ?"_qs;
        EXPECT_EQ(texts(shop.db, held, {id}), QStringList{c.edited}) << "the pull wrote over the queued edit";
        EXPECT_EQ(count(shop.db, c.table, u"id = ? AND synced = 0"_qs, {id}), 1) << "the row is still to be sent";

        shop.push();
        const std::optional<json> record = shop.store().record(c.resource, serverId);
        if (!c.member) {
            EXPECT_FALSE(record.has_value()) << "the deletion did not reach the server";
        } else {
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->value(c.member, json()).dump(), c.onServer);
        }
        shop.pullWhole(c.entity);
        if (c.member)
            EXPECT_EQ(texts(shop.db, held, {id}), QStringList{c.edited}) << "the edit went back after the push";
        else
            EXPECT_EQ(count(shop.db, c.table, u"id = ? AND active = 1"_qs, {id}), 0) << "the deleted row came back";
    }
}

TEST(QueuedEditPull, aRowWithAQueuedChangeTakesOnlyTheServersVersion)
{
    QueuedEditShop shop;
    const QString id = makeProduct(shop);
    const qint64 serverId = shop.serverIdOf(u"products"_qs, id);
    ProductChanges changes;
    changes.sellingPrice = 8.0;
    await(shop.app().service<ProductRepository>().update(id, changes));
    // Another device changed the name meanwhile: the server's record is a version ahead.
    json elsewhere = *shop.store().record(u"product"_qs, serverId);
    elsewhere["name"] = "Green tea";
    elsewhere["version"] = 4;
    shop.store().replace(u"product"_qs, serverId, elsewhere, shop.server.demoTenant().changes);

    shop.pullWhole(u"products"_qs);
    EXPECT_EQ(
        texts(shop.db, u"SELECT name || '|' || selling_price || '|' || version FROM products WHERE id = ?"_qs, {id}),
        QStringList{u"Tea|8.0|4"_qs});
}

TEST(QueuedEditPull, aContactMadeOnTheDeviceKeepsItsNameThroughItsFirstSync)
{
    QueuedEditShop shop;
    ContactFields fields;
    fields.name = u"Layla"_qs;
    fields.phone = u"0599"_qs;
    fields.isCustomer = true;
    const QString id = await(shop.app().service<ContactRepository>().create(fields));
    shop.push();
    ASSERT_NE(shop.serverIdOf(u"contacts"_qs, id), 0);

    shop.pullWhole(u"contacts"_qs);
    EXPECT_EQ(texts(shop.db, u"SELECT name || '|' || synced FROM contacts WHERE id = ?"_qs, {id}),
              QStringList{u"Layla|1"_qs});
}
