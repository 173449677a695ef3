#include "features/reconcile/data/divergence_scanner.h"

#include "core/app_scope.h"

DivergenceScanner::DivergenceScanner(AppScope &scope) : m_scope(scope) {}

QCoro::Task<DivergenceReport> DivergenceScanner::scan()
{
    co_return DivergenceReport{};
}

std::vector<FieldDifference> DivergenceScanner::fieldDiff(const DivergenceRow &, const DivergenceRow &,
                                                          const QStringList &)
{
    return {};
}

QString DivergenceScanner::effectiveCanon(const DivergenceRow &, const QString &)
{
    return {};
}

std::optional<QString> DivergenceScanner::pickServerId(const DivergenceRow &, const QStringList &)
{
    return std::nullopt;
}
