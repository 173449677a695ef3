#pragma once

#include "categories_table.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class AppScope;
class QueryWatch;

// A category with active children cannot be deleted.
class CategoryHasChildrenException : public std::runtime_error
{
public:
    CategoryHasChildrenException() : std::runtime_error("CategoryHasChildrenException") {}
};

// Another active category of the same parent already has this name.
class CategoryDuplicateNameException : public std::runtime_error
{
public:
    explicit CategoryDuplicateNameException(const QString &name)
        : std::runtime_error(("CategoryDuplicateNameException(" + name + ")").toStdString()), m_name(name)
    {
    }
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// The parent asked for is the category itself or lies below it: taking it would cut the
// category and its branch off from every root, so they would vanish from the tree.
class CategoryParentCycleException : public std::runtime_error
{
public:
    explicit CategoryParentCycleException(const QString &parentId)
        : std::runtime_error(("CategoryParentCycleException(" + parentId + ")").toStdString()), m_parentId(parentId)
    {
    }
    const QString &parentId() const { return m_parentId; }

private:
    QString m_parentId;
};

// The category tree, written locally with its queued changes: each write and its queued change
// commit together or not at all. Deletions are soft (the row stays with active false) and every
// list here shows active rows only, by sort order and then name.
class CategoryRepository
{
public:
    explicit CategoryRepository(AppScope &scope) : m_scope(scope) {}

    // A root when parentId is empty. Throws CategoryDuplicateNameException.
    QCoro::Task<QString> create(QString name, std::optional<QString> nameAr = {}, std::optional<QString> parentId = {},
                                int sortOrder = 0);
    // Throws RecordNotFound for an id without a row, and refuses a parent that is the category
    // itself or one of its descendants (CategoryParentCycleException). A null Arabic name or
    // parent keeps the stored value, while the queued change tells the server null.
    QCoro::Task<void> update(QString id, QString name, std::optional<QString> nameAr, std::optional<QString> parentId,
                             int sortOrder);
    // Throws CategoryHasChildrenException while the category has active children, and
    // RecordNotFound for an id without a row.
    QCoro::Task<void> remove(QString id);
    QCoro::Task<int> countChildren(QString id);
    // Active or not.
    QCoro::Task<std::optional<Category>> getById(QString id);
    // The ids of every category below this one, at any depth, active or not: the parents it
    // may not take.
    QCoro::Task<QSet<QString>> descendantIds(QString id);

    using Rows = std::function<void(const std::vector<Category> &)>;
    using Failure = std::function<void(const QString &)>;
    std::unique_ptr<QueryWatch> watchRoots(Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchChildren(QString parentId, Rows onRows, Failure onError = {});
    // Every active category; with a search, those whose name or Arabic name holds it (one LIKE
    // pattern: "%" and "_" keep their meaning).
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search, Rows onRows, Failure onError = {});

private:
    AppScope &m_scope;
};
