#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The brand list's search text, kept for the process.
class BrandSearch : public SearchText
{
    Q_OBJECT

public:
    explicit BrandSearch(AppScope &) {}
};
