#pragma once

#include "core/db/date_time.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppScope;

// Whether a tax comes on top of a price or is contained in it.
enum class TaxType { exclusive, inclusive };

// One tax configuration; a value, every change makes a new one.
struct TaxConfig
{
    QString id;
    QString name;
    std::optional<QString> nameAr;
    // Percent.
    double rate = 0.0;
    TaxType type = TaxType::exclusive;
    bool isDefault = false;
    bool isActive = true;
    std::optional<QString> description;
    DateTime createdAt;
};

// The shop's tax configurations, in memory only: the list starts empty with every start and is
// neither stored nor sent. At most one configuration carries the default flag.
class TaxRepository : public QObject
{
    Q_OBJECT

public:
    static constexpr bool dependsOnSignIn = true;
    using Clock = std::function<DateTime()>;

    explicit TaxRepository(AppScope &scope);
    explicit TaxRepository(Clock clock = &DateTime::now, QObject *parent = nullptr);

    const std::vector<TaxConfig> &taxes() const { return m_taxes; }

    // New configurations go at the end; one made the default takes the flag from the others.
    QString add(const QString &name, const std::optional<QString> &nameAr, double rate, TaxType type,
                bool isDefault, const std::optional<QString> &description);
    // A null Arabic name or description keeps the one there is; the active flag stays.
    void update(const QString &id, const QString &name, const std::optional<QString> &nameAr, double rate,
                TaxType type, bool isDefault, const std::optional<QString> &description);
    // Only that configuration is the default afterwards, active or not; an unknown id leaves none.
    void setDefault(const QString &id);
    // The default flag stays with a configuration switched off.
    void toggleActive(const QString &id);

signals:
    void changed();

private:
    void clearDefaultFlag(std::vector<TaxConfig> &taxes) const;
    void replace(std::vector<TaxConfig> taxes);

    Clock m_clock;
    std::vector<TaxConfig> m_taxes;
};
