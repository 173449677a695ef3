#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class AppScope;
class PoItemsNotifier;
class QVBoxLayout;

// The lines of the purchase document being entered, one card each under its product's name (its
// id until the name is read, or when the product is gone), or a card with `emptyText` while
// there are none. A card's tap asks to edit its line; its delete button removes the line at once.
// It follows the lines as they change.
class PurchaseLineCards : public QWidget
{
    Q_OBJECT

public:
    PurchaseLineCards(AppScope &scope, PoItemsNotifier &items, QString emptyText, QString emptyName,
                      std::function<void(int index)> onEdit, QWidget *parent = nullptr);

    // Lays the cards out again (after a change of language).
    void showLines();

private:
    QCoro::Task<void> nameLines();

    AppScope &m_scope;
    PoItemsNotifier &m_items;
    QString m_emptyText;
    QString m_emptyName;
    std::function<void(int)> m_onEdit;
    QHash<QString, QString> m_productNames;
    QVBoxLayout *m_column;
};
