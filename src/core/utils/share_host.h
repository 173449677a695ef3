#pragma once

#include <QCoroTask>
#include <QString>

// Where a written file goes to leave the application: the desktop's "Save as…" and "Show in
// folder", a fake in the tests. Behind an interface so no test opens a real dialog.
class ShareHost
{
public:
    virtual ~ShareHost() = default;

    // Offers the file at `path` (already written and flushed) with its MIME type; `subject` is
    // the name the user sees. Completes once the user is done with it; throws when the file
    // could not be handed over (a failed copy), with a message the caller shows.
    virtual QCoro::Task<void> share(QString path, QString mimeType, QString subject) = 0;
};
