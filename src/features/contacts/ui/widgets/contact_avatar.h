#pragma once

#include <QString>
#include <QWidget>

// A contact's round avatar: the first letter of the name in upper case ("?" for an empty name)
// on the theme's primary container colour.
class ContactAvatar : public QWidget
{
    Q_OBJECT

public:
    ContactAvatar(const QString &name, int edge, QWidget *parent = nullptr);

    QString letter() const { return m_letter; }
    // The letter shown for a name; a letter outside the basic plane is kept whole.
    static QString letterFor(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letter;
};
