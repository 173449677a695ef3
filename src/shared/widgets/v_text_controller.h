#pragma once

#include <QObject>
#include <QString>

// The text of an input, held by whoever owns the form rather than by the input widget, so a
// form can fill, read and clear its fields without reaching into them. VTextField and
// VSearchBar show and edit it; they never delete a controller they were given.
class VTextController : public QObject
{
    Q_OBJECT

public:
    explicit VTextController(QObject *parent = nullptr);
    explicit VTextController(const QString &text, QObject *parent = nullptr);

    QString text() const { return m_text; }
    // Emits textChanged only when the text really changes.
    void setText(const QString &text);
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};
