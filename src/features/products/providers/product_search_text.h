#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The product list's search text, kept for the process.
class ProductSearchText : public SearchText
{
    Q_OBJECT

public:
    explicit ProductSearchText(AppScope &) {}
};
