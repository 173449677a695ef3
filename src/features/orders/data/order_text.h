#pragma once

#include <QString>

#include <optional>

struct Order;

// How an order and its figures are written for people, one function each so every screen
// names an order alike.
class OrderText
{
public:
    // "#" + the last eight characters of the local id, upper-cased (the whole id when shorter):
    // the card, the detail, the refund screen and the reprinted receipt.
    static QString reference(const QString &localId);
    // The last eight characters upper-cased, without "#" (the receipt number of a reprint).
    static QString referenceNumber(const QString &localId);
    // "#" + the server id, or without one the first eight characters of the local id,
    // upper-cased when `upperCase` (the compact line) or as stored (the return dialog).
    static QString serverReference(const Order &order, bool upperCase = true);
    // A real in its plain form: 2 as "2.0", 2.5 as "2.5", 1.25 as "1.25" (shortest text that
    // reads back the same, always with a fractional part).
    static QString plainReal(double value);
    // An amount in a filter summary: from 1000 on, thousands with "k" (1000 "1k", 1500 "1.5k",
    // 1234 "1.2k"); below, whole as "7", else two decimals "12.50". Ties round up.
    static QString shortAmount(double value);
};
