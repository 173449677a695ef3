#pragma once

#include <QString>

#include <optional>

class QWidget;
struct CurrencyItem;

// How the currency screen writes a currency and checks what is typed about one.
class CurrencyTexts
{
public:
    // A rate with the decimals it needs, at least two and at most six: 3.75 as "3.75", 0.0266 as
    // "0.0266", 1.08 as "1.08".
    static QString rate(double rate);
    // "USD - Dollar", the Arabic name in right-to-left layout when there is one.
    static QString entry(const CurrencyItem &currency, const QWidget *context);
    // The name shown beside the code: the Arabic one in right-to-left layout when there is one.
    static QString name(const CurrencyItem &currency, const QWidget *context);

    // The checks of the currency fields: the message to show, or none.
    static std::optional<QString> required(const QWidget *context, const QString &text);
    static std::optional<QString> code(const QWidget *context, const QString &text);
    // A rate above 0; `invalid` is what a rate that is not one is told.
    static std::optional<QString> rate(const QWidget *context, const QString &text, const QString &invalid);
    static std::optional<QString> decimalPlaces(const QWidget *context, const QString &text);
    // What a field filled with `prefill` and left as it was keeps: `stored`; else the typed rate.
    static double typedRate(const QString &text, const QString &prefill, double stored);
};
