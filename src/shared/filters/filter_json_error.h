#pragma once

#include <stdexcept>

// A stored filter holds a value of the wrong kind where the reader cannot fall back for that key
// alone (a text condition whose query is not text, an id list that is not a list). The reader of
// the whole filter catches it and falls back to the filter's defaults.
class FilterJsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
