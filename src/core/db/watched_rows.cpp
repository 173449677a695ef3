/*
 * Moves a watched list between loading, rows and error, emitting changed after each move.
 */
#include "core/db/watched_rows.h"

#include "core/db/app_database.h"

WatchedRowsBase::WatchedRowsBase(QObject *parent) : QObject(parent) {}

WatchedRowsBase::~WatchedRowsBase() = default;

void WatchedRowsBase::restart()
{
    // The old watch goes first so it cannot refill the rows cleared below.
    m_watch.reset();
    m_status = Status::loading;
    clearRows();
    m_error.clear();
    m_watch = watch();
    emit changed();
}

void WatchedRowsBase::arrived()
{
    m_status = Status::rows;
    m_error.clear();
    emit changed();
}

void WatchedRowsBase::failed(const QString &error)
{
    m_status = Status::error;
    m_error = error;
    emit changed();
}
