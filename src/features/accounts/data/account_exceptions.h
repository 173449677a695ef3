#pragma once

#include <stdexcept>

// Refusals of an account deletion; their text is the class name alone.
class AccountHasChildrenException : public std::runtime_error
{
public:
    AccountHasChildrenException() : std::runtime_error("AccountHasChildrenException") {}
};

class AccountIsSystemException : public std::runtime_error
{
public:
    AccountIsSystemException() : std::runtime_error("AccountIsSystemException") {}
};

// An edit or deletion refused while the account's creation is on its way to the server: what the
// server answers decides what the edit must change.
class AccountBeingSentException : public std::runtime_error
{
public:
    AccountBeingSentException() : std::runtime_error("Account is being sent to the server; try again shortly") {}
};
