#include "features/products/ui/grid/product_grid_view.h"

#include "features/products/ui/grid/product_grid_model.h"

#include <QHeaderView>
#include <QScrollBar>

ProductGridView::ProductGridView(ProductGridModel *model, Options options, QWidget *parent)
    : QTableView(parent), m_model(model), m_options(options)
{
    setObjectName(QStringLiteral("productGrid"));
    setModel(model);
    verticalHeader()->setVisible(options.rowNumbers);
    verticalHeader()->setFixedWidth(rowNumberWidth);
    horizontalHeader()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(model, &QAbstractItemModel::modelReset, this, &ProductGridView::applyColumns);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > verticalScrollBar()->maximum() - loadAheadPx)
            emit nearEnd();
    });
    applyColumns();
}

void ProductGridView::applyColumns()
{
    const auto &shown = m_model->shownColumns();
    for (std::size_t i = 0; i < shown.size(); ++i)
        setColumnWidth(int(i), shown[i]->width);
    setColumnWidth(m_model->extraColumn(),
                   m_model->extraCell() == ProductGridModel::ExtraCell::remove ? removeCellWidth : markCellWidth);
}
