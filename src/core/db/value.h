#pragma once

#include <QString>

#include <type_traits>
#include <utility>

// One slot of a companion: absent, or present with a value (which may itself be null for a
// nullable column). A present slot can instead carry an SQL expression written by the program,
// such as "quantity - 1"; it goes into the statement as it stands, so it must never be built
// from outside input. A present null (null()) binds SQL NULL whatever the column's type; the
// integrity check refuses it for a NOT NULL column, on an insert and on an update alike.
template <class T>
class Value
{
public:
    using Type = T;

    Value() = default;
    Value(T v) : m_present(true), m_value(std::move(v)) {}
    template <class U>
        requires(!std::is_same_v<std::decay_t<U>, Value> && !std::is_same_v<std::decay_t<U>, T> &&
                 std::is_constructible_v<T, U &&>)
    Value(U &&u) : m_present(true), m_value(std::forward<U>(u)) {}

    static Value absent() { return Value(); }
    static Value null()
    {
        Value v;
        v.m_present = true;
        v.m_null = true;
        return v;
    }
    static Value sqlExpression(QString sql)
    {
        Value v;
        v.m_present = true;
        v.m_expression = std::move(sql);
        return v;
    }

    bool present() const { return m_present; }
    bool isNull() const { return m_null; }
    bool isExpression() const { return !m_expression.isEmpty(); }
    const QString &expression() const { return m_expression; }
    const T &value() const { return m_value; }

private:
    bool m_present = false;
    bool m_null = false;
    T m_value{};
    QString m_expression;
};
