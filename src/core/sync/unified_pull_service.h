#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class HttpClient;
class Preferences;
struct SyncTraceEvent;

// One entity that the server says changed, with the changed records it sent (counted, not
// stored: the entity's own pull fetches them again).
struct UnifiedEntityData
{
    std::vector<nlohmann::ordered_json> items;
};

struct UnifiedPullResult
{
    // In the order of the reply.
    std::vector<std::pair<QString, UnifiedEntityData>> entities;
    // Objects as the server sent them; any other element became an empty object.
    std::vector<nlohmann::ordered_json> deletions;
};

// The full pull's change detector: one request naming every entity's cursor, answered with the
// entities that changed since and the records the server deleted. No result sends the full pull
// down its per-entity road.
class UnifiedPullService
{
public:
    static constexpr const char *path = "/sync/unified-pull";
    static constexpr int pageSize = 200;
    // The entities asked about, in the order the body names them.
    static constexpr std::array<const char *, 19> entityNames{"categories",
                                                              "brands",
                                                              "units",
                                                              "currencies",
                                                              "contacts",
                                                              "accounts",
                                                              "products",
                                                              "product_variants",
                                                              "orders",
                                                              "vouchers",
                                                              "purchase_orders",
                                                              "stock_takes",
                                                              "sales_returns",
                                                              "purchase_returns",
                                                              "purchase_invoices",
                                                              "supplier_payments",
                                                              "salaries",
                                                              "attendance",
                                                              "payroll"};
    static constexpr std::chrono::milliseconds sendTimeout{20000};
    static constexpr std::chrono::milliseconds receiveTimeout{45000};
    static constexpr int previewLength = 800;

    using Trace = std::function<void(SyncTraceEvent)>;
    // trace may be empty.
    UnifiedPullService(std::shared_ptr<HttpClient> client, Preferences &preferences, Trace trace);

    // Never throws; nothing when the server lacks the request, it failed or the reply is unusable.
    QCoro::Task<std::optional<UnifiedPullResult>> pull();

    // The request body for the cursors stored now.
    static nlohmann::ordered_json requestBody(const Preferences &preferences);
    // A reply body for a log or trace line: the text as it is (anything else as JSON), cut to
    // previewLength characters and marked so. Nothing for no body.
    static std::optional<QString> preview(const std::optional<nlohmann::ordered_json> &body);
    // Reads a 2xx reply; throws std::runtime_error on a field of the wrong type.
    static UnifiedPullResult readReply(const nlohmann::ordered_json &reply, int *metaTimestamps = nullptr);

    // Whether this process still asks: a 404 or 405 answer turns it off until the next start.
    static bool isSupported() { return s_supported; }
    // Tests start each case with a server that may support it.
    static void resetSupported() { s_supported = true; }

private:
    void trace(std::optional<int> status, std::optional<qint64> durationMs, std::optional<QString> error,
               nlohmann::ordered_json extra);

    static inline bool s_supported = true;
    std::shared_ptr<HttpClient> m_client;
    Preferences &m_preferences;
    Trace m_trace;
};
