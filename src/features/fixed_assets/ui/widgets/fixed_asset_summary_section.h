#pragma once

#include "features/fixed_assets/data/fixed_asset_summary.h"
#include "shared/widgets/v_icons.h"

#include <QScrollArea>

class QHBoxLayout;

// The register's totals over the list as a row of chips that scrolls sideways: how many assets,
// their book value, what has been written off, and how many are in use. Hidden, taking no
// space, while there is no asset at all.
class FixedAssetSummarySection : public QScrollArea
{
    Q_OBJECT

public:
    explicit FixedAssetSummarySection(QWidget *parent = nullptr);

    void setSummary(const FixedAssetSummary &summary);
    const FixedAssetSummary &summary() const { return m_summary; }

    // As high as the chips, and the sideways scroll bar when they do not fit.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *chip(const QString &name, const QString &label, const QString &value, const QColor &tone, VIconData icon);

    QWidget *m_row;
    QHBoxLayout *m_chips;
    FixedAssetSummary m_summary;
};
