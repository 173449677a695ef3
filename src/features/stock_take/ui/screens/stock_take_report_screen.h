/*
 * Declares the report page and the state it keeps between loading, filtering and resizing. Its
 * child widgets come in two groups: the page stack, the error text and the missing text exist from
 * construction, while badges, figures, chips, list and empty text are created when the data has
 * arrived. Accessors to the second group return null until view() is report.
 */
#pragma once

#include "features/stock_take/data/stock_take_with_items.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

class AppScope;
class QLabel;
class QListView;
class QStackedLayout;
class QVBoxLayout;
class StockTakeBadge;
class StockTakeReportDelegate;
class StockTakeReportLines;
class VChip;
class VText;

// The outcome of one stock take, loaded once when the screen opens: its header, the figures over
// all lines, a filter between all, matched and differing lines, and the lines themselves.
class StockTakeReportScreen : public QWidget
{
    Q_OBJECT

public:
    // missing means the read succeeded but found no stock take; error means the read itself
    // failed.
    enum class View { loading, error, missing, report };

    StockTakeReportScreen(AppScope &scope, QString id, QWidget *parent = nullptr);
    ~StockTakeReportScreen() override;

    View view() const { return m_view; }
    // Refers to the string held by the line model, so it can change with the next setFilter();
    // copy it to keep the old value.
    const QString &filter() const;
    void setFilter(const QString &filter);
    // "all", "matched", "variance".
    VChip *filterChip(const QString &filter) const;
    // "total", "matched", "variance", "totalVariance", "surplus", "shortage" (the two tablet-only
    // figures are hidden on a phone width).
    VText *figure(const QString &key) const;
    // Takes the same keys as figure() and gives null for an unknown one.
    QWidget *figureCard(const QString &key) const;
    StockTakeBadge *statusBadge() const { return m_status; }
    StockTakeBadge *scopeBadge() const { return m_scopeBadge; }
    StockTakeReportLines *lines() const { return m_lines; }
    QListView *lineList() const { return m_list; }
    QLabel *noLines() const { return m_noLines; }
    QLabel *errorText() const { return m_errorText; }
    QLabel *missingText() const { return m_missing; }
    // Empty until a load succeeds, and it stays empty in the error and missing views.
    const std::optional<StockTakeWithItems> &data() const { return m_data; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> load();
    void buildReport();
    QWidget *buildHeader();
    QWidget *buildFigures();
    QWidget *buildChips();
    void placeFigures();
    void refreshLines();
    QString tr(const QString &english, const QString &arabic) const;

    // A reference, so the scope has to live longer than the screen.
    AppScope &m_scope;
    QString m_id;
    View m_view = View::loading;
    std::optional<StockTakeWithItems> m_data;
    // Never null, unlike the widget pointers below: the constructor's initialiser list creates the
    // model and the delegate.
    StockTakeReportLines *m_lines;
    StockTakeReportDelegate *m_rows;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_missing = nullptr;
    QWidget *m_report = nullptr;
    QVBoxLayout *m_reportColumn = nullptr;
    StockTakeBadge *m_status = nullptr;
    StockTakeBadge *m_scopeBadge = nullptr;
    QWidget *m_figures = nullptr;
    // These maps find widgets by key and do not own them; Qt's parent-child tree deletes them.
    std::map<QString, QWidget *> m_figureCards;
    std::map<QString, VText *> m_figureValues;
    std::map<QString, VChip *> m_chips;
    QWidget *m_tableHeader = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_noLines = nullptr;
    // Form of the last placement, meaningful once m_placed is true.
    bool m_tabletPlaced = false;
    bool m_placed = false;
};
