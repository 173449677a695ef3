/*
 * Keeps the database's own wording in the log and gives the screen a general message, by logging
 * the failure first and then throwing a different exception.
 */
#include "features/reports/providers/local_report_figures.h"

#include "core/db/database_error.h"

#include <QDebug>

#include <stdexcept>

QString LocalReportFailure::message()
{
    return u"The report could not be computed from the records on this device. Retry; if it fails again, "
           "sync the device and contact support."_qs;
}

void LocalReportFailure::raise(const DatabaseException &failure)
{
    qWarning().noquote() << "A report could not be computed:" << failure.message();
    throw std::runtime_error(message().toStdString());
}
