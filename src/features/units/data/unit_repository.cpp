#include "features/units/data/unit_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <QUuid>

#include <stdexcept>

// A first form for the screens to build on: rows only, nothing queued yet.

QCoro::Task<QString> UnitRepository::create(QString name, std::optional<QString> nameAr,
                                            std::optional<QString> shortName)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    UnitsCompanion row = UnitsCompanion::insert(id, name);
    row.nameAr = nameAr;
    row.shortName = shortName;
    auto inserted = m_scope.appDatabase().insert(row);
    co_await inserted;
    co_return id;
}

QCoro::Task<void> UnitRepository::update(QString, QString, std::optional<QString>, std::optional<QString>)
{
    throw std::logic_error("UnitRepository::update is not built yet");
    co_return;
}

QCoro::Task<void> UnitRepository::remove(QString)
{
    throw std::logic_error("UnitRepository::remove is not built yet");
    co_return;
}

QCoro::Task<std::optional<Unit>> UnitRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<UnitsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch> UnitRepository::watchAll(std::optional<QString>,
                                                     std::function<void(const std::vector<Unit> &)> onRows,
                                                     std::function<void(const QString &)> onError)
{
    return m_scope.appDatabase().watch<std::vector<Unit>>(
        {UnitsTable::sqlName()},
        [](SqlConnection &c) { return c.select<UnitsTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}
