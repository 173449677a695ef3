/*
 * Builds the quick receipt and quick payment screens, which are one screen class given a different
 * kind. Both go through quickVoucher, which reads an optional contact from the navigation's extra
 * value.
 */
#include "app/ledger/ledger_routes.h"

#include "core/router/router.h"
#include "features/vouchers/ui/screens/quick_voucher_screen.h"

#include <QVariantMap>

namespace {
// The contact an opener attached to the navigation, as a map of texts under any of the map
// types a caller may hand over.
std::optional<QString> entryOf(const QVariant &extra, const QString &key)
{
    // The exact type is compared, so a map of another type, or no extra at all, yields nullopt.
    const QMetaType type = extra.metaType();
    std::optional<QVariant> found;
    // Generic because the maps hold either QVariant or QString; fromValue brings both to a
    // QVariant.
    const auto look = [&](const auto &map) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            found = QVariant::fromValue(*it);
    };
    if (type == QMetaType::fromType<QVariantMap>())
        look(extra.toMap());
    else if (type == QMetaType::fromType<QVariantHash>())
        look(extra.toHash());
    else if (type == QMetaType::fromType<QMap<QString, QString>>())
        look(extra.value<QMap<QString, QString>>());
    else if (type == QMetaType::fromType<QHash<QString, QString>>())
        look(extra.value<QHash<QString, QString>>());
    // A missing key and a value with no text form both give nullopt; a number 42 in a QVariantMap
    // becomes "42".
    if (!found || !found->canConvert<QString>())
        return std::nullopt;
    return found->toString();
}

QWidget *quickVoucher(AppScope &scope, const RouteState &state, const QuickVoucherKind &kind)
{
    return new QuickVoucherScreen(scope, kind, entryOf(state.extra, u"contactId"_qs),
                                  entryOf(state.extra, u"contactName"_qs));
}
} // namespace

QWidget *LedgerRoutes::quickReceipt(AppScope &scope, const RouteState &state)
{
    return quickVoucher(scope, state, QuickVoucherKind::receipt());
}

QWidget *LedgerRoutes::quickPayment(AppScope &scope, const RouteState &state)
{
    return quickVoucher(scope, state, QuickVoucherKind::payment());
}
