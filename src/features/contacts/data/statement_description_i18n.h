#pragma once

#include <QString>

#include <optional>

// Puts the English descriptions the server and the local accounting code write on vouchers and
// their lines into Arabic for the contact statement, names a voucher type in Arabic, and sorts a
// line's description into the few accounting classes the statement needs. Everything the tables
// do not cover (names, numbers, document numbers with their letter case) stays as written.
class StatementDescriptionI18n
{
public:
    // An empty text comes back as it is. A whole description the exact table knows (blanks
    // around it and letter case aside) becomes its Arabic text; otherwise every phrase of the
    // phrase table is replaced where it stands as whole words, longer phrases first. Spaces next
    // to Arabic letters then become no-break spaces, so a line break never splits the Arabic.
    static QString localize(const QString &text);
    // "ar_ap", "cogs", "stock", "revenue", "tax", "cash" or "other"; none counts as empty.
    static QString classify(const std::optional<QString> &text);
    // The Arabic name of a voucher type code (letter case aside); an unknown type as it is.
    static QString voucherTypeLabel(const QString &type);

    // A plain space with an Arabic letter (U+0600 to U+06FF) before or after it becomes U+00A0.
    static QString postProcess(const QString &text);
};
