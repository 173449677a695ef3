#pragma once

#include "core/app_scope.h"
#include "features/reports/data/server_record_ids.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "features/reports/ui/widgets/server_report_frame.h"
#include "shared/widgets/v_icons.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class GoodsLineSheet;
class KeptDateFilter;
class KeptReportEntry;
class QLabel;
class QListView;
class QStackedWidget;
class VEmptyState;

// What the sold and the purchased goods screens share: the report frame with its period, the
// summary of the server's three totals (shown also without lines), the lines as a list, or the
// empty message, and a tap on a line: its document, the edit of the line while the document is
// open, its product. Each report gives its texts, its rows and what its edit asks for.
class GoodsLinesScreen : public QWidget
{
    Q_OBJECT

public:
    ServerReportFrame *frame() const { return m_frame; }
    QListView *list() const { return m_list; }
    GoodsLinesModel *model() const { return m_model; }
    // "Lines", "Total Qty" and the value's figure, in that order.
    QLabel *figure(int index) const { return m_figures[std::size_t(index)]; }
    VEmptyState *emptyState() const { return m_empty; }

    QCoro::Task<void> pickRange();

protected:
    // The document a line is on: how it is named, and the route that opens it.
    struct Document
    {
        // "Order", "Invoice".
        QString word;
        QString route;
        // The local record the route takes, looked up by the server's id.
        ServerRecordIds::Kind kind;
    };
    struct Texts
    {
        QString prefix;
        QString title;
        QString valueLabel;
        QString empty;
        VIconData emptyIcon;
        Document document;
        // The sheet's entries: the document's, the edit's and the lock of a settled document.
        QString openName;
        QString openTitle;
        QString editName;
        QString editTitle;
        QString lockedTitle;
    };
    // One line as its sheet offers it.
    struct SheetLine
    {
        QString productName;
        QString productId;
        QString documentNumber;
        QString documentId;
        // The document may still change: its line may be edited.
        bool open = false;
        // Its id can name it in an edit.
        bool canEdit = false;
        // The line's figures, under the edit's title.
        QString current;
        std::function<void()> edit;
    };

    GoodsLinesScreen(AppScope &scope, Texts texts, KeptDateFilter &dates, KeptReportEntry &figures,
                     QWidget *parent);

    // Reads the figures unless read, or follows them; called once the report is made.
    void start();
    virtual void readFigures() = 0;
    virtual void fetchAgain() = 0;
    virtual void fetchForNewPeriod() = 0;
    // Follows the figures: frame().follow(figures), then showReport with what they hold.
    virtual void followFigures() = 0;
    virtual void openLine(int row) = 0;

    // The totals, and `count` lines each made by `make` when first shown.
    void showReport(qint64 items, double quantity, double value, int count, GoodsLinesModel::Make make);
    GoodsLineSheet *showSheet(const SheetLine &line);
    // The edit of a line, its report fetched again once saved.
    GoodsLineEditDialog *showEdit(const QString &title, std::vector<GoodsLineEditDialog::Field> fields,
                                  GoodsLineEditDialog::Save save);
    // The quantity every edit asks for, first.
    GoodsLineEditDialog::Field quantityField(double quantity) const;
    // "Order #12".
    QString documentText(const QString &number) const;
    QString pick(const QString &english, const QString &arabic) const;

    AppScope &m_scope;

private:
    // Pushes the route with the local id of the record the server names.
    QCoro::Task<void> openRecord(QString route, ServerRecordIds::Kind kind, QString serverId);

    Texts m_texts;
    KeptDateFilter &m_dates;
    ServerReportFrame *m_frame;
    std::vector<QLabel *> m_figures;
    QStackedWidget *m_body;
    QListView *m_list;
    GoodsLinesModel *m_model;
    VEmptyState *m_empty;
};

// A goods report screen over its kept figures (a KeptReportFigures of the report's data, whose
// rows are `items` and whose first totals `totalItems` and `totalQty`).
template <class Figures> class GoodsReportScreen : public GoodsLinesScreen
{
protected:
    using Data = std::remove_cvref_t<decltype(*std::declval<const Figures &>().value())>;
    using Item = typename decltype(Data::items)::value_type;

    GoodsReportScreen(AppScope &scope, Texts texts, KeptDateFilter &dates, QWidget *parent)
        : GoodsLinesScreen(scope, std::move(texts), dates, scope.service<ReportState>().kept<Figures>(), parent),
          m_report(scope.service<ReportState>().kept<Figures>())
    {
    }

    // The line shown at `row`; none past the lines.
    const Item *itemAt(int row) const
    {
        const std::optional<Data> &data = m_report.value();
        if (!data || row < 0 || std::size_t(row) >= data->items.size())
            return nullptr;
        return &data->items[std::size_t(row)];
    }

    // The row of a line, and the figure of the whole value.
    virtual GoodsLine lineOf(const Item &item) const = 0;
    virtual double valueOf(const Data &data) const = 0;

    void readFigures() override { m_report.read(); }
    void fetchAgain() override { m_report.invalidate(); }
    void fetchForNewPeriod() override { m_report.reset(); }
    void followFigures() override
    {
        frame()->follow(m_report);
        const std::optional<Data> &data = m_report.value();
        if (!data)
            return;
        // A row's texts are made from the kept figures when it is first shown; every change of the
        // figures comes here at once and resets the rows.
        showReport(data->totalItems, data->totalQty, valueOf(*data), int(data->items.size()), [this](int row) {
            const Item *item = itemAt(row);
            return item ? lineOf(*item) : GoodsLine{};
        });
    }

    Figures &m_report;
};
