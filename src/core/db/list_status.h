#pragma once

// Where a list read from the database stands, as its screen shows it: loading until its first
// answer, then its rows (perhaps none) or the error of its latest read.
enum class ListStatus { loading, error, rows };
