#pragma once

#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// What the currency screen's converter and history tabs were left on: the source, the target and
// the amount, and the currency whose rates were shown. Kept for the sign-in, so they survive
// leaving the screen; an id no longer in the register counts as none.
class CurrencyChoices : public QObject
{
    Q_OBJECT

public:
    static constexpr bool dependsOnSignIn = true;

    explicit CurrencyChoices(AppScope &) {}
    CurrencyChoices() = default;

    const std::optional<QString> &from() const { return m_from; }
    const std::optional<QString> &to() const { return m_to; }
    double amount() const { return m_amount; }
    const std::optional<QString> &historyCurrency() const { return m_history; }

    void setFrom(std::optional<QString> id) { set(m_from, std::move(id)); }
    void setTo(std::optional<QString> id) { set(m_to, std::move(id)); }
    void swap()
    {
        std::swap(m_from, m_to);
        emit changed();
    }
    void setAmount(double amount)
    {
        if (amount == m_amount)
            return;
        m_amount = amount;
        emit changed();
    }
    void setHistoryCurrency(std::optional<QString> id) { set(m_history, std::move(id)); }

signals:
    void changed();

private:
    void set(std::optional<QString> &slot, std::optional<QString> id)
    {
        if (slot == id)
            return;
        slot = std::move(id);
        emit changed();
    }

    std::optional<QString> m_from;
    std::optional<QString> m_to;
    double m_amount = 0.0;
    std::optional<QString> m_history;
};
