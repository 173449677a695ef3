#pragma once

#include <QString>

#include <optional>

class AppLocalizations;

// A voucher's description in the interface language: the prefix a local reversal writes is
// translated, anything else is shown as stored; none gives the empty text.
QString localizeVoucherDescription(const AppLocalizations &l10n, const std::optional<QString> &description);
// A line's description in the interface language: the server's standard line texts (by their
// English phrase or their key, exactly as sent) and the reversal prefix are translated, anything
// else is shown as stored; none gives an em dash.
QString localizeVoucherItemDescription(const AppLocalizations &l10n, const std::optional<QString> &description);
