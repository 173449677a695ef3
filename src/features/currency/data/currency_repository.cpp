#include "features/currency/data/currency_repository.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"
#include "core/sync/pull/currency_record.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/current_error.h"

#include <QDebug>

CurrencyRepository::CurrencyRepository(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
}

CurrencyRepository::CurrencyRepository(AppScope &scope) : CurrencyRepository(scope.preferences()) {}

void CurrencyRepository::loadFromServer(const std::vector<nlohmann::ordered_json> &currencies)
{
    std::vector<CurrencyItem> items;
    items.reserve(currencies.size());
    auto cached = nlohmann::ordered_json::array();
    for (const nlohmann::ordered_json &currency : currencies) {
        if (!currency.is_object())
            continue;
        const CurrencyRecord record = CurrencyRecord::read(currency, CurrencyRecord::DefaultFlag::numberOrTrue);
        CurrencyItem item;
        item.serverId = PullReaders::idText(currency).value_or(QString(u""_qs));
        item.code = record.code;
        item.name = record.name;
        item.nameAr = record.nameAr;
        item.symbol = record.symbol;
        item.exchangeRate = record.exchangeRate;
        item.isBase = record.isBase;
        item.decimalPlaces = int(record.decimalPlaces);
        item.isActive = record.active;
        items.push_back(std::move(item));
        cached.push_back(currency);
    }
    m_currencies = std::move(items);
    try {
        m_preferences.setString(
            QString::fromLatin1(cacheKey),
            QString::fromStdString(cached.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    } catch (...) {
        qWarning().noquote() << u"CurrencyRepository: the currency cache was not saved: "_qs + currentError();
    }
    emit changed();
}

QString CurrencyRepository::baseCurrencySymbol() const
{
    for (const CurrencyItem &item : m_currencies)
        if (item.isBase)
            return item.symbol;
    return QString(u""_qs);
}

void CurrencyRepository::receiveServerLists(AppScope &scope)
{
    scope.setCurrencyReceiver([&scope](const std::vector<nlohmann::ordered_json> &currencies) {
        scope.service<CurrencyRepository>()->loadFromServer(currencies);
    });
}
