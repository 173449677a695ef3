#pragma once

#include <QString>

#include <optional>

// Why the scanner was opened: the screen that opens it decides what a scanned code becomes.
enum class ScanMode { pos, productSearch, stockTake };

// The member's own name ("productSearch").
QString scanModeName(ScanMode mode);
// "ScanMode." and the member's name.
QString scanModeText(ScanMode mode);
// The member of that exact name; a missing or unknown name opens the scanner for the till.
ScanMode scanModeFromName(const std::optional<QString> &name);
