#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class AppScope;

// One unit a product can be sold in, and how many of the product's base units it counts for.
struct UnitOption
{
    double factor = 1;
    QString unitId;
    // The unit's own (English) name; the Arabic word is picked only when it is shown.
    QString unitName;

    bool operator==(const UnitOption &) const = default;
};

// The sale units each product offers: its base unit first, then the units its conversions lead
// to, in the order the database gives them. Each product is read once, the first time a line of
// it asks, and kept for the life of the scope, so every line of the product (and of its variants)
// shares one read; a later change to units or conversions does not reach what was read. A read
// that fails counts as no options.
class ProductAvailableUnits : public QObject
{
    Q_OBJECT

public:
    explicit ProductAvailableUnits(AppScope &scope);

    // The options read for the product, or none while they are still being read; the first ask
    // starts the read, and `loaded` tells when it is done.
    std::optional<std::vector<UnitOption>> optionsFor(const QString &productId);

    // One read of the product's options, straight from the database.
    static QCoro::Task<std::vector<UnitOption>> read(AppScope &scope, QString productId);

signals:
    void loaded(const QString &productId);

private:
    QCoro::Task<void> fetch(QString productId);

    AppScope &m_scope;
    QHash<QString, std::vector<UnitOption>> m_options;
    QSet<QString> m_reading;
};
