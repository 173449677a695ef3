#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The contact list's search text, kept for the process: the bar shows it again when the list
// comes back, so the list is never narrowed by a search the user cannot see.
class ContactSearch : public SearchText
{
public:
    explicit ContactSearch(AppScope &) {}
};
