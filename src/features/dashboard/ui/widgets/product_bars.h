#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The best sellers, one row each: a coloured rank badge, the name, the revenue, and under them a
// bar scaled to the first row's revenue (never under a 5 % sliver) with the units sold. Rows take
// blue, green, amber, violet and pink in turn. Names are plain text, laid out in the reading
// direction; the revenue is written with the symbol asked for at each paint.
class ProductBars : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString name;
        double revenue = 0;
        int quantity = 0;
    };

    static constexpr int rowHeight = 44;
    static constexpr double minimumFraction = 0.05;

    using SymbolOf = std::function<QString()>;

    explicit ProductBars(SymbolOf symbol, QWidget *parent = nullptr);

    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }

    // The share of the track a row's bar fills: its revenue over the first row's, 0.05 to 1.
    static double fraction(double revenue, double reference);
    // The Arabic name right to left when there is one, else the name.
    static QString shownName(const QString &name, const std::optional<QString> &nameAr, bool rtl);
    // "12 sold" / "12 مباع".
    static QString soldText(int quantity, bool english);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SymbolOf m_symbol;
    std::vector<Row> m_rows;
};
