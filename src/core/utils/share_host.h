#pragma once

#include <QCoroTask>
#include <QString>

#include <vector>

// One written file offered by a share, with its MIME type.
struct SharedFile
{
    QString path;
    QString mimeType;
};

// What one share hands over: its files (at least one, already written and flushed), the subject
// the user sees and, for a share that sends several files, an optional line of text about them.
struct ShareRequest
{
    std::vector<SharedFile> files;
    QString subject;
    QString text;

    static ShareRequest ofFile(QString path, QString mimeType, QString subject)
    {
        return {{{std::move(path), std::move(mimeType)}}, std::move(subject), {}};
    }
};

// Where written files go to leave the application: the desktop's "Save as…" and "Show in
// folder", a fake in the tests. Behind an interface so no test opens a real dialog.
class ShareHost
{
public:
    virtual ~ShareHost() = default;

    // Offers the request's files. Completes once the user is done with them; throws when a file
    // could not be handed over (a failed copy), with a message the caller shows.
    virtual QCoro::Task<void> share(ShareRequest request) = 0;
};
