#pragma once

#include "features/tax/data/tax_repository.h"

class QWidget;

// How the tax screen names a configuration and its type.
class TaxTexts
{
public:
    // "Exclusive" / "مضافة", "Inclusive" / "شاملة".
    static QString type(TaxType type, const QWidget *context);
    // The Arabic name in right-to-left layout when there is one.
    static QString name(const TaxConfig &tax, const QWidget *context);
};
