#pragma once

#include "core/utils/search_text.h"

class AppScope;

// The units tab's search text, kept for the process: the tab shows it again when it opens.
class UnitSearchText : public SearchText
{
public:
    explicit UnitSearchText(AppScope &) {}
};
