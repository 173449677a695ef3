#pragma once

#include <QString>

#include <array>

// The statuses of a purchase order and which change each allows. The pull stores whatever the
// server reports; "sent" only ever comes that way, "partial" and "received" also from invoicing.
class PurchaseOrderStatus
{
public:
    static inline const QString draft = QStringLiteral("draft");
    static inline const QString approved = QStringLiteral("approved");
    static inline const QString received = QStringLiteral("received");
    static inline const QString partial = QStringLiteral("partial");
    static inline const QString cancelled = QStringLiteral("cancelled");
    static inline const QString sent = QStringLiteral("sent");

    // The changes a user makes to an order.
    enum class Change { edit, approve, cancel, markReceived, remove };

    struct Rule
    {
        Change change;
        // The statuses the change is allowed from.
        std::array<const char *, 2> from;
        // The status it leaves the order in; none for edit (stays a draft) and remove.
        const char *to;
        // Where it is told to the server; operation is the queue row's.
        const char *endpoint;
        const char *operation;
        // What a refused change says.
        const char *refusal;
    };

    static const Rule &rule(Change change);
    // Whether the change is allowed from the status.
    static bool allows(Change change, const QString &status);
};
