#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The tax list's search text, kept for the process.
class TaxSearch : public SearchText
{
    Q_OBJECT

public:
    explicit TaxSearch(AppScope &) {}
};
