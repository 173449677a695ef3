#pragma once

#include "core/db/database_error.h"
#include "features/reports/providers/kept_report_figures.h"

#include <QString>

#include <utility>

// Why a report computed on the device shows no figures, as its screen says it: the database's
// own message (the statement, the table it lacks) tells a shop nothing it can act on, so it goes
// to the log and the screen says what to do.
namespace LocalReportFailure {

// The words the screen shows (in Arabic through the domain messages).
QString message();
// Logs the failure and throws a std::runtime_error with message().
[[noreturn]] void raise(const DatabaseException &failure);

} // namespace LocalReportFailure

// Figures a report computes from the device's own records and keeps; a read the database fails
// ends with LocalReportFailure's message instead of the database's.
template <class T> class LocalReportFigures : public KeptReportFigures<T>
{
public:
    using Loader = typename KeptReportFigures<T>::Loader;
    using Run = typename CachedValue<T>::Run;

    explicit LocalReportFigures(Loader loader)
        : KeptReportFigures<T>([loader = std::move(loader)](Run run) { return read(loader, std::move(run)); })
    {
    }

private:
    // The loader is taken by value: the read keeps it for as long as it runs, even when its
    // figures are dropped meanwhile.
    static QCoro::Task<T> read(Loader loader, Run run)
    {
        try {
            auto reading = loader(std::move(run));
            co_return co_await reading;
        } catch (const DatabaseException &failure) {
            LocalReportFailure::raise(failure);
        }
    }
};
