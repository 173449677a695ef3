#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"

#include <QObject>

#include <optional>

class AppScope;

// The asset list's status filter, kept for the process; none lists every status.
class FixedAssetStatusFilter : public QObject
{
    Q_OBJECT

public:
    explicit FixedAssetStatusFilter(AppScope &) {}

    std::optional<AssetStatus> status() const { return m_status; }
    void setStatus(std::optional<AssetStatus> status)
    {
        if (status == m_status)
            return;
        m_status = status;
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<AssetStatus> m_status;
};
