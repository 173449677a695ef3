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
    using QObject::QObject;

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit changed(m_text);
    }

signals:
    void changed(const QString &text);

private:
    QString m_text;
};
