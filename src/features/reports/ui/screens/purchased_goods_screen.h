#pragma once

#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/ui/screens/goods_lines_screen.h"

class GoodsLineEditDialog;
class GoodsLineSheet;

// "Purchased Goods": every purchased line the server reports for the period, with its totals. A
// tap opens the line's invoice or product, or, while its invoice is a draft, the edit of its
// quantity and unit price on the server, after which the report is fetched again.
class PurchasedGoodsScreen : public GoodsReportScreen<PurchasedGoodsFigures>
{
    Q_OBJECT

public:
    explicit PurchasedGoodsScreen(AppScope &scope, QWidget *parent = nullptr);

    GoodsLineSheet *showItemActions(int row);
    GoodsLineEditDialog *showEditLineDialog(const PurchasedGoodsItem &item);

protected:
    GoodsLine lineOf(const PurchasedGoodsItem &item) const override;
    double valueOf(const PurchasedGoodsData &data) const override { return data.totalValue; }
    void openLine(int row) override { showItemActions(row); }
};
