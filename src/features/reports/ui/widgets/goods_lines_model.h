#pragma once

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

// One line of a goods report as its row shows it.
struct GoodsLine
{
    QString title;
    // The customer, source or supplier line; none: the row has no such line.
    std::optional<QString> party;
    // "Order #12  •  2026-03-02 10:15".
    QString document;
    // "× 2.0"
    QString quantity;
    // "4.50"
    QString amount;
    QString badge;
    // The line may still change (a pending order, a draft invoice): its badge is orange.
    bool open = false;
};

// The lines of a goods report in the server's order, for a list view; a row is read through
// line() by its delegate. A report of thousands of lines is shown at once: a row's texts are made
// the first time it is shown and kept until the next reset, so a reset costs nothing per line.
class GoodsLinesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The texts of the line at a row, from the report the model was reset to.
    using Make = std::function<GoodsLine(int row)>;

    using QAbstractListModel::QAbstractListModel;

    // One reset to `count` lines, each made by `make` when first asked for.
    void setLines(int count, Make make);
    const GoodsLine &line(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    // The title as the display role, for a test or a screen reader.
    QVariant data(const QModelIndex &index, int role) const override;

private:
    int m_count = 0;
    Make m_make;
    mutable std::unordered_map<int, GoodsLine> m_made;
};
