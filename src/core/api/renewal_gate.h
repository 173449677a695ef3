#pragma once

#include <QObject>
#include <QString>

#include <optional>

// One tenant client's token renewal: whether it runs, the token it obtained, and a signal for
// the requests that failed with 401 meanwhile and wait for its outcome.
class RenewalGate : public QObject
{
    Q_OBJECT

public:
    bool running = false;
    // The token this client's renewal obtained; once set, later 401s replay with it instead of
    // renewing again with the spent token the client was made with.
    std::optional<QString> renewedToken;
    // The renewal failed and the user is being signed out.
    bool failed = false;

signals:
    void finished();
};
