#include "features/brands/data/brand_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <QUuid>

#include <stdexcept>

// A first form for the screens to build on: rows only, nothing queued yet.

QCoro::Task<QString> BrandRepository::create(QString name, std::optional<QString> nameAr)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    BrandsCompanion row = BrandsCompanion::insert(id, name);
    row.nameAr = nameAr;
    auto inserted = m_scope.appDatabase().insert(row);
    co_await inserted;
    co_return id;
}

QCoro::Task<void> BrandRepository::update(QString, QString, std::optional<QString>)
{
    throw std::logic_error("BrandRepository::update is not built yet");
    co_return;
}

QCoro::Task<void> BrandRepository::remove(QString)
{
    throw std::logic_error("BrandRepository::remove is not built yet");
    co_return;
}

std::unique_ptr<QueryWatch> BrandRepository::watchAll(std::optional<QString>,
                                                      std::function<void(const std::vector<Brand> &)> onRows,
                                                      std::function<void(const QString &)> onError)
{
    return m_scope.appDatabase().watch<std::vector<Brand>>(
        {BrandsTable::sqlName()},
        [](SqlConnection &c) {
            return c.select<BrandsTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name"));
        },
        std::move(onRows), std::move(onError));
}
