#pragma once

#include "core/db/date_time.h"
#include "products_table.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;
class AlertPillLabel;
class VText;

// A small rounded pill: the text in its colour over the colour faded to `fillOpacity`.
struct AlertPill
{
    QString text;
    QColor color;
    qreal fillOpacity = 0.12;

    bool operator==(const AlertPill &) const = default;
};

// A flat card listing products that need a look: a tinted icon square, the title and, when it
// has rows, how many on the far side; under it three skeleton rows while loading, "No data
// available" when the read failed, a green check over the same words when nothing is listed,
// else one row per product, its name (the Arabic one in an Arabic layout when it has one) and
// its pill. Rows lead nowhere.
class StockAlertCard : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { lowStock, expiry };
    enum class View { loading, error, empty, rows };

    void showLoading();
    void showError();
    void showRows(std::vector<Product> products);

    Kind kind() const { return m_kind; }
    View view() const { return m_view; }
    const std::vector<Product> &products() const { return m_products; }
    // The names and pills of the rows shown, in order.
    QStringList rowNames() const;
    std::vector<AlertPill> rowPills() const;
    // The count pill of the header; empty while it is not shown.
    QString countText() const;

    static QString displayName(const Product &product, bool rtl);
    static QString countText(Kind kind, int count, bool english);

protected:
    StockAlertCard(Kind kind, QWidget *parent);
    virtual AlertPill pillFor(const Product &product) const = 0;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    Kind m_kind;
    View m_view = View::loading;
    std::vector<Product> m_products;
    VText *m_title;
    AlertPillLabel *m_count;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    std::vector<AlertPill> m_pills;
};

// Active products with less than 10 in stock: each with its quantity ("3.0"), red at 3 or less,
// orange above.
class LowStockAlert : public StockAlertCard
{
    Q_OBJECT

public:
    explicit LowStockAlert(QWidget *parent = nullptr);
    static AlertPill pillFor(double quantity);

protected:
    AlertPill pillFor(const Product &product) const override;
};

// Active products expiring within thirty days: each with its whole days left, counted when the
// rows are shown (so an open dashboard does not count down by itself): "Expired" in red under
// a day, orange up to 7 days, amber beyond.
class ExpiryAlert : public StockAlertCard
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;
    explicit ExpiryAlert(QWidget *parent = nullptr);
    explicit ExpiryAlert(Clock clock, QWidget *parent = nullptr);
    static AlertPill pillFor(const std::optional<DateTime> &expiry, const DateTime &now, bool english);

protected:
    AlertPill pillFor(const Product &product) const override;

private:
    Clock m_clock;
};
