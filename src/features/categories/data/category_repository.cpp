#include "features/categories/data/category_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <QUuid>

#include <stdexcept>

// A first form for the screens to build on: rows only, nothing queued yet.

QCoro::Task<QString> CategoryRepository::create(QString name, std::optional<QString> nameAr,
                                                std::optional<QString> parentId, int sortOrder)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    CategoriesCompanion row = CategoriesCompanion::insert(id, name);
    row.nameAr = nameAr;
    row.parentId = parentId;
    row.sortOrder = qint64(sortOrder);
    auto inserted = m_scope.appDatabase().insert(row);
    co_await inserted;
    co_return id;
}

QCoro::Task<void> CategoryRepository::update(QString, QString, std::optional<QString>, std::optional<QString>, int)
{
    throw std::logic_error("CategoryRepository::update is not built yet");
    co_return;
}

QCoro::Task<void> CategoryRepository::remove(QString)
{
    throw std::logic_error("CategoryRepository::remove is not built yet");
    co_return;
}

QCoro::Task<int> CategoryRepository::countChildren(QString)
{
    co_return 0;
}

QCoro::Task<std::optional<Category>> CategoryRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<CategoriesTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

namespace {
std::unique_ptr<QueryWatch> watchWhere(AppScope &scope, QString where, SqlArgs args, CategoryRepository::Rows onRows,
                                       CategoryRepository::Failure onError)
{
    return scope.appDatabase().watch<std::vector<Category>>(
        {CategoriesTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<CategoriesTable>(where, args, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}
} // namespace

std::unique_ptr<QueryWatch> CategoryRepository::watchRoots(Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("active = 1 AND parent_id IS NULL"), {}, std::move(onRows),
                      std::move(onError));
}

std::unique_ptr<QueryWatch> CategoryRepository::watchChildren(QString parentId, Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("active = 1 AND parent_id = ?"), {parentId}, std::move(onRows),
                      std::move(onError));
}

std::unique_ptr<QueryWatch> CategoryRepository::watchAll(std::optional<QString>, Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("active = 1"), {}, std::move(onRows), std::move(onError));
}
