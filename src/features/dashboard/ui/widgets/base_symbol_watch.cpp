/*
 * Fetches the currency register afresh on each read of the symbol and moves the change connection
 * to the one it finds; nothing is followed before the first symbol() call.
 */
#include "features/dashboard/ui/widgets/base_symbol_watch.h"

#include "core/app_scope.h"
#include "features/currency/data/currency_repository.h"

BaseSymbolWatch::BaseSymbolWatch(AppScope &scope, std::function<void()> onChanged, QObject *parent)
    : QObject(parent), m_scope(scope), m_onChanged(std::move(onChanged))
{
}

QString BaseSymbolWatch::symbol()
{
    const auto currencies = m_scope.service<CurrencyRepository>();
    if (!currencies)
        return {};
    if (currencies.get() != m_followed.data()) {
        // Dropped first, so a replaced register that is still alive cannot call back as well.
        disconnect(m_connection);
        m_followed = currencies.get();
        m_connection = connect(currencies.get(), &CurrencyRepository::changed, this, [this] {
            if (m_onChanged)
                m_onChanged();
        });
    }
    return currencies->baseCurrencySymbol();
}
