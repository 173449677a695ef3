#pragma once

#include <QString>

#include <exception>

// The words a user reads when the rules refuse what they asked for. The repositories raise their
// refusals with English messages (the logs and the server read those); this is the one place that
// turns such a message into the interface's language. A message is matched whole against a table
// of forms, where %1, %2... stand for the names and figures it carries; those parts are data and
// come through unchanged. A message the table does not know (a server's own words, a database
// failure) is shown as it came.
class DomainMessages
{
public:
    // The message without the name of the failure's class in front ("StockTakeValidationException: "
    // and the like are how the failures print themselves, not words for a user), then in Arabic when
    // asked and the table knows it.
    static QString text(const QString &message, bool arabic);
    // The same for a caught failure, read from its what().
    static QString text(const std::exception &failure, bool arabic);
    // The same for the failure being handled; call it only inside a catch block.
    static QString current(bool arabic);

    // The message without a leading class name.
    static QString withoutClassName(const QString &message);
    // The Arabic form of the English message, or nothing when the table does not hold it.
    static QString arabic(const QString &english);
};
