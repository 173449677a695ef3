#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QVBoxLayout;
class QWidget;

// The pieces the ledger reports build their figures from.
namespace ReportBlocks {

// An amount as every report writes it: two decimals, a minus sign when negative, no grouping,
// no currency.
QString amount(double value);

// The report's good and bad colours (a balance, a profit) in the widget's theme.
QColor good(const QWidget *widget);
QColor bad(const QWidget *widget);

// A tinted box, bordered in its colour, saying whether the books balance: "Balanced", or
// "Unbalanced (Difference: d)"; `details` go at its end side, one above the other.
QWidget *balanceStrip(QWidget *parent, bool balanced, double difference, const QStringList &details = {});

// A muted line standing for a list with nothing in it.
QWidget *emptyNote(QWidget *parent, const QString &text);

// A vertical scroll area named `name` over one column with the page margin of `owner` at its
// sides; the column's layout is given back in `column`.
QWidget *scrollingColumn(QWidget *owner, const QString &name, int spacing, QVBoxLayout **column);

} // namespace ReportBlocks
