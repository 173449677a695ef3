#pragma once

#include "categories_table.h"

#include <functional>

// What a category row does when the user asks to edit or delete it: the list screen's steps,
// handed down the tree so every level runs the same ones.
struct CategoryTileActions
{
    std::function<void(const Category &)> edit;
    std::function<void(const Category &)> remove;
};
