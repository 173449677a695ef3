#pragma once

#include "core/db/date_time.h"

#include <nlohmann/json.hpp>

// A report as the server computed it: the body's "data" object when it has one (else the body
// itself), and when the server says it computed the figures (else when the reply came).
struct ServerReportResult
{
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    DateTime computedAt;
};
