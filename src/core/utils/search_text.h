#pragma once

#include <QObject>
#include <QString>

// The search text of one list screen: empty at first and kept for the process, so the list's
// bar shows it again when the screen comes back. Each feature makes its own subclass as a
// service of the scope.
class SearchText : public QObject
{
    Q_OBJECT

public:
    // Longer than anyone types into a search, and far under what SQLite takes in a LIKE pattern
    // (a pasted page of text would fail every list with "pattern too complex"). Every search input
    // keeps to it.
    static constexpr int maxLength = 200;

    using QObject::QObject;

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        const QString kept = text.left(maxLength);
        if (kept == m_text)
            return;
        m_text = kept;
        emit changed(m_text);
    }

signals:
    void changed(const QString &text);

private:
    QString m_text;
};
