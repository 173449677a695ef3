#pragma once

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <vector>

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
// line() by its delegate.
class GoodsLinesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setLines(std::vector<GoodsLine> lines);
    const GoodsLine &line(int row) const { return m_lines[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The title as the display role, for a test or a screen reader.
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<GoodsLine> m_lines;
};
