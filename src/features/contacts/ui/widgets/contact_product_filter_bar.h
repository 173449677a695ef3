#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class AppScope;
class QLabel;
class VButton;
class VIconButton;

// Over a contact's orders and purchases: a button that picks the one product the lists are
// narrowed to, and, while one is chosen, a chip with its name whose close mark clears it. The
// choice is the contact's (ContactItemFilterState), so both tabs show the same one.
class ContactProductFilterBar : public QWidget
{
    Q_OBJECT

public:
    ContactProductFilterBar(AppScope &scope, QString contactId, QWidget *parent = nullptr);

    VButton *pickButton() const { return m_pick; }
    QWidget *chip() const { return m_chip; }
    // The chip's text: the product's name, or "Product" while it is read or when it is gone.
    QString chipText() const;
    VIconButton *clearButton() const { return m_clear; }

    // What the button does: opens the picker and keeps what it returns.
    QCoro::Task<void> pickProduct();
    void clear();

private:
    void refresh();
    QCoro::Task<void> readName(QString productId);

    AppScope &m_scope;
    QString m_contactId;
    VButton *m_pick;
    QWidget *m_chip;
    QLabel *m_chipLabel;
    QString m_chipName;
    VIconButton *m_clear;
    quint64 m_reads = 0;
};
