#pragma once

#include "core/api/endpoints.h"
#include "core/api/http_request.h"
#include "core/db/date_time.h"
#include "features/reports/data/goods_report_reply.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class AppScope;

// What every goods line of the server carries: a product on a document.
struct GoodsReportItem
{
    // Reads its quantity: a strict or a lenient reader, as the report's numbers are read.
    using Number = double (*)(const nlohmann::ordered_json &, const char *);

    QString id;
    QString productId;
    QString productName;
    double quantity = 0;
    // As the server writes it; never read as a date.
    QString date;

    // Whether an edit can name the line: its id is a plain server id.
    bool canEdit() const;

    // The members above from a row of the reply.
    void readFrom(const nlohmann::ordered_json &row, Number number);
};

// What the sold and the purchased goods repositories share, on the server alone (nothing is
// written or queued here): the report of `Repository::reportPath` for a period, its rows read by
// `Repository::itemOf` and its totals by `Repository::readTotals`, and the edit of one line, which
// only a plain server id may name. The tenant client is read at each request.
template <class Repository, class Data> class GoodsReportRepository
{
public:
    explicit GoodsReportRepository(AppScope &scope) : m_scope(scope) {}

    static QString pathFor(const std::optional<DateTime> &from, const std::optional<DateTime> &to)
    {
        return Endpoints::withDays(Repository::reportPath, from, to);
    }

    static Data parse(const nlohmann::ordered_json &body)
    {
        const GoodsReportReply::Rows rows = GoodsReportReply::read(body, Repository::reportPath);
        Data data;
        data.items.reserve(rows.rows.size());
        for (const nlohmann::ordered_json *row : rows.rows)
            data.items.push_back(Repository::itemOf(*row));
        Repository::readTotals(*rows.summary, data);
        return data;
    }

protected:
    QCoro::Task<Data> fetch(std::optional<DateTime> from, std::optional<DateTime> to)
    {
        auto fetched = GoodsReportReply::fetchParsed<Data>(m_scope, HttpRequest::get(pathFor(from, to)), &parse);
        co_return co_await fetched;
    }

    // PATCH "<report>/<id>/line" with `change`; an id that is not a plain server id is refused
    // before anything is sent.
    QCoro::Task<void> sendLineEdit(QString id, nlohmann::ordered_json change)
    {
        const std::optional<QString> path = GoodsReportReply::linePath(Repository::reportPath, id);
        if (!path)
            throw std::invalid_argument("This line cannot be edited: the server did not give it a plain id");
        auto sent = GoodsReportReply::change(m_scope, HttpRequest::patch(*path, std::move(change)));
        co_await sent;
    }

    AppScope &m_scope;
};
