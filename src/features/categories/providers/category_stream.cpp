/*
 * Builds the category streams, each by giving the constructor a function that starts the matching
 * repository watch with the stream's own callbacks. The repository is looked up in the scope when
 * that function runs. The scope is captured by reference and must outlive the stream, which is
 * handed the given parent.
 */
#include "features/categories/providers/category_stream.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/categories/data/category_repository.h"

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
    // An empty search is turned into none, so "" and nullopt give the same list.
    if (search && search->isEmpty())
        search.reset();
    return new CategoryStream(
        [&scope, search](Rows onRows, Failure onError) {
            return scope.service<CategoryRepository>().watchAll(search, std::move(onRows), std::move(onError));
        },
        parent);
}
