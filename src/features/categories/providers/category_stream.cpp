#include "features/categories/providers/category_stream.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/categories/data/category_repository.h"

CategoryStream::CategoryStream(Start start, QObject *parent) : QObject(parent), m_start(std::move(start))
{
    restart();
}

CategoryStream::~CategoryStream() = default;

CategoryStream *CategoryStream::roots(AppScope &scope, QObject *parent)
{
    return new CategoryStream(
        [&scope](Rows onRows, Failure onError) {
            return scope.service<CategoryRepository>().watchRoots(std::move(onRows), std::move(onError));
        },
        parent);
}

CategoryStream *CategoryStream::children(AppScope &scope, QString parentId, QObject *parent)
{
    return new CategoryStream(
        [&scope, parentId](Rows onRows, Failure onError) {
            return scope.service<CategoryRepository>().watchChildren(parentId, std::move(onRows), std::move(onError));
        },
        parent);
}

CategoryStream *CategoryStream::list(AppScope &scope, std::optional<QString> search, QObject *parent)
{
    if (search && search->isEmpty())
        search.reset();
    return new CategoryStream(
        [&scope, search](Rows onRows, Failure onError) {
            return scope.service<CategoryRepository>().watchAll(search, std::move(onRows), std::move(onError));
        },
        parent);
}

void CategoryStream::restart()
{
    m_watch.reset();
    m_status = Status::loading;
    m_rows.clear();
    m_error.clear();
    // The watch answers on this thread only while it lives, and it lives no longer than this.
    m_watch = m_start(
        [this](const std::vector<Category> &rows) {
            m_status = Status::rows;
            m_rows = rows;
            m_error.clear();
            emit changed();
        },
        [this](const QString &error) {
            m_status = Status::error;
            m_rows.clear();
            m_error = error;
            emit changed();
        });
    emit changed();
}
