#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The service item list's search text, kept for the process.
class ServiceItemSearch : public SearchText
{
    Q_OBJECT

public:
    explicit ServiceItemSearch(AppScope &) {}
};
