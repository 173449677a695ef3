#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The partner list's search text, kept for the process.
class PartnerSearch : public SearchText
{
    Q_OBJECT

public:
    explicit PartnerSearch(AppScope &) {}
};
