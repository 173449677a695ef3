#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

// One SQLite value: NULL, a 64-bit integer, a double, a text or a blob.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using SqlArgs = std::vector<SqlValue>;

inline bool isNull(const SqlValue &v) { return std::holds_alternative<std::monostate>(v); }

// The value's text, as SQLite would give it for a text read of the column.
QString sqlValueText(const SqlValue &v);
