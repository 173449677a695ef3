#pragma once

// The orders of the stock list, in the order its sort menu lists them.
enum class StockSort { name, quantityAsc, quantityDesc, valueDesc };
