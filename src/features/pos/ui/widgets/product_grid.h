#pragma once

#include "products_table.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <functional>

class AppScope;
class PosProducts;
class QAbstractItemModel;
class QLabel;
class QListView;
class QStackedLayout;
class VEmptyState;

// The till's products as a grid of painted cards: a skeleton until the first list arrives, the
// error of a failed read, an empty state, or the cards. Only the cells in view are painted, so a
// catalogue of any size costs what the window shows. The columns follow the grid's own width,
// not the window's: beside the cart the grid has less room than the window.
class ProductGrid : public QWidget
{
    Q_OBJECT

public:
    using TapHandler = std::function<void(const Product &)>;

    static constexpr int spacing = 10;
    static constexpr int margin = 12;
    static constexpr int loadingMargin = 16;
    // A card's width over its height.
    static constexpr qreal cellAspectRatio = 0.72;

    ProductGrid(AppScope &scope, const PosProducts &products, TapHandler onTap, QWidget *parent = nullptr);
    ~ProductGrid() override;

    // 4 columns from 900 wide, 3 from 600, else 2.
    static int columnsForWidth(qreal width);
    int columnCount() const { return m_columns; }

    QAbstractItemModel *model() const;
    QListView *listView() const { return m_list; }
    // The product of a row of the model, or null.
    const Product *productAt(int row) const;
    // Where a row's card is, in the list's viewport.
    QRect cardRect(int row) const;
    // The width and height of one card, without the room between cards.
    QSize cardSize() const;

signals:
    // The grid shows the list it was last given (cards, empty state or error).
    void shown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Model;
    class Delegate;
    friend class Delegate;

    void refresh();
    void relayout();
    void refreshCurrency();
    // The picture of an address once fetched; asks for it the first time it is wanted.
    const QImage *pictureFor(const QString &address);
    QCoro::Task<void> fetch(QString address);

    AppScope &m_scope;
    const PosProducts &m_products;
    TapHandler m_onTap;
    Model *m_model;
    Delegate *m_delegate;
    QStackedLayout *m_pages;
    QWidget *m_loading;
    QLabel *m_error;
    VEmptyState *m_empty;
    QListView *m_list;
    QString m_currencySymbol;
    QMetaObject::Connection m_currencyConnection;
    // Pictures asked for and not yet come, and those that will not come.
    QSet<QString> m_fetching;
    QSet<QString> m_failed;
    // The picture handed out last, so the painter holds a stable one while it paints.
    QImage m_picture;
    int m_columns = 2;
};
