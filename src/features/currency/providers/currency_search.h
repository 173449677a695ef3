#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The currency list's search text, kept for the process.
class CurrencySearch : public SearchText
{
    Q_OBJECT

public:
    explicit CurrencySearch(AppScope &) {}
};
