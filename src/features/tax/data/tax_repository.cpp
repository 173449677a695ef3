/*
 * Keeps the list of taxes and announces its changes. Each public change copies the list, edits the
 * copy and hands it to replace(), which puts it in place before it emits changed(), so a listener
 * reading taxes() finds the finished list and not a half-edited one.
 */
#include "features/tax/data/tax_repository.h"

#include "core/utils/new_uuid.h"

TaxRepository::TaxRepository(AppScope &) : TaxRepository(&DateTime::now) {}

TaxRepository::TaxRepository(Clock clock, QObject *parent) : QObject(parent), m_clock(std::move(clock)) {}

void TaxRepository::clearDefaultFlag(std::vector<TaxConfig> &taxes) const
{
    for (TaxConfig &tax : taxes)
        tax.isDefault = false;
}

// Emits even when the new list equals the old one, as after toggleActive() with an id that matches
// nothing.
void TaxRepository::replace(std::vector<TaxConfig> taxes)
{
    m_taxes = std::move(taxes);
    emit changed();
}

QString TaxRepository::add(const QString &name, const std::optional<QString> &nameAr, double rate, TaxType type,
                           bool isDefault, const std::optional<QString> &description)
{
    std::vector<TaxConfig> taxes = m_taxes;
    if (isDefault)
        clearDefaultFlag(taxes);
    TaxConfig tax{newUuid(), name, nameAr, rate, type, isDefault, true, description, m_clock()};
    // Copied out first, because the move on the next line leaves the local tax without a
    // dependable id.
    const QString id = tax.id;
    taxes.push_back(std::move(tax));
    replace(std::move(taxes));
    return id;
}

void TaxRepository::update(const QString &id, const QString &name, const std::optional<QString> &nameAr,
                           double rate, TaxType type, bool isDefault, const std::optional<QString> &description)
{
    std::vector<TaxConfig> taxes = m_taxes;
    // Clearing comes before the loop; done after it, it would take the flag from the edited tax
    // too.
    if (isDefault)
        clearDefaultFlag(taxes);
    for (TaxConfig &tax : taxes)
        if (tax.id == id) {
            tax.name = name;
            if (nameAr)
                tax.nameAr = nameAr;
            tax.rate = rate;
            tax.type = type;
            tax.isDefault = isDefault;
            if (description)
                tax.description = description;
        }
    replace(std::move(taxes));
}

void TaxRepository::setDefault(const QString &id)
{
    std::vector<TaxConfig> taxes = m_taxes;
    for (TaxConfig &tax : taxes)
        tax.isDefault = tax.id == id;
    replace(std::move(taxes));
}

void TaxRepository::toggleActive(const QString &id)
{
    std::vector<TaxConfig> taxes = m_taxes;
    for (TaxConfig &tax : taxes)
        if (tax.id == id)
            tax.isActive = !tax.isActive;
    replace(std::move(taxes));
}
