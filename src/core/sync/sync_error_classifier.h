#pragma once

#include <QString>

// Whether a failed change can clear without anyone touching it.
enum class SyncErrorType {
    // Goes away by itself or with a retry (no connection, time-out, a busy server).
    fixable,
    // Needs someone to change the data or the rights.
    permanent,
};

// "SyncErrorType.fixable" or "SyncErrorType.permanent".
QString syncErrorTypeText(SyncErrorType type);

// What the sync log says about one failure, in both interface languages.
class SyncErrorInfo
{
public:
    SyncErrorInfo(SyncErrorType type, QString messageEn, QString messageAr, QString code);

    SyncErrorType type() const { return m_type; }
    const QString &messageEn() const { return m_messageEn; }
    const QString &messageAr() const { return m_messageAr; }
    // Lower snake case, stable across languages ("timeout", "validation_error", …).
    const QString &code() const { return m_code; }

    bool operator==(const SyncErrorInfo &) const = default;

private:
    SyncErrorType m_type;
    QString m_messageEn;
    QString m_messageAr;
    QString m_code;
};

// Words a shop keeper can read for what the outgoing queue stores: a failure's HTTP status and
// error text, and the kinds of records and operations it carries. Only the sync log reads these;
// the push engine makes its own retry decisions. Nothing here throws.
class SyncErrorClassifier
{
public:
    // status is the reply's HTTP status, 0 or -1 when there was no reply; errorText is the queue
    // row's stored error text (empty when it has none).
    static SyncErrorInfo classify(int status, const QString &errorText);

    // A queue entity type ("order", "purchase_order", …) as the log names it; a type we have no
    // name for is shown as it is.
    static QString entityNameEn(const QString &entityType);
    static QString entityNameAr(const QString &entityType);
    // The icon is the emoji text itself, so any label can show it as it is.
    static QString entityIcon(const QString &entityType);

    // A queue operation ("create", "pull", …); an unknown operation is shown as it is.
    static QString operationNameEn(const QString &operation);
    static QString operationNameAr(const QString &operation);
};
