#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The category list's search text, kept for the process: the bar shows it again when the list
// comes back, and only the list follows it (the form's parent picker reads every category).
class CategorySearch : public SearchText
{
public:
    explicit CategorySearch(AppScope &) {}
};
