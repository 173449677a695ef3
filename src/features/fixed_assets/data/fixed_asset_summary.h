#pragma once

#include <QtGlobal>

#include <vector>

struct FixedAssetModel;

// The register's totals: every asset counted, the disposed ones left out of the values.
struct FixedAssetSummary
{
    qint64 totalCount = 0;
    qint64 activeCount = 0;
    double totalBookValue = 0;
    double totalDepreciation = 0;

    static FixedAssetSummary of(const std::vector<FixedAssetModel> &assets);

    bool operator==(const FixedAssetSummary &other) const = default;
};
