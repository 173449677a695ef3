#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The asset list's search text, kept for the process.
class FixedAssetSearch : public SearchText
{
    Q_OBJECT

public:
    explicit FixedAssetSearch(AppScope &) {}
};
