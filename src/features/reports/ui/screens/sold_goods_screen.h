#pragma once

#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/ui/screens/goods_lines_screen.h"

class GoodsLineEditDialog;
class GoodsLineSheet;

// "Sold Goods": every sold line the server reports for the period, with its totals. A tap opens
// the line's order or product (the local record of the server's id), or, while its order is
// pending, the edit of its quantity on the server, after which the report is fetched again.
class SoldGoodsScreen : public GoodsReportScreen<SoldGoodsFigures>
{
    Q_OBJECT

public:
    explicit SoldGoodsScreen(AppScope &scope, QWidget *parent = nullptr);

    // What a tap on the row offers; the sheet opened.
    GoodsLineSheet *showItemActions(int row);
    GoodsLineEditDialog *showEditLineDialog(const SoldGoodsItem &item);

protected:
    GoodsLine lineOf(const SoldGoodsItem &item) const override;
    double valueOf(const SoldGoodsData &data) const override { return data.totalRevenue; }
    void openLine(int row) override { showItemActions(row); }
};
