#pragma once

#include "features/vouchers/ui/widgets/account_search_field.h"

#include "shared/widgets/v_picker_frame.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

class AppScope;
class QLineEdit;
class QueryWatch;
class VEmptyState;

// The leaf accounts a search found, as the picker lists them: the displayed name follows the
// layout direction (the Arabic name in a right-to-left layout when there is one).
class AccountSearchModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { codeRole = Qt::UserRole + 1, typeRole, idRole };

    struct Row
    {
        AccountSelection selection;
        QString type;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }

    // The badge's text: the code when it has at most three characters, else its first three.
    static QString badgeText(const QString &code);
    // The badge's colour by account type; any other type is slate.
    static QColor typeColor(const QString &type);

private:
    std::vector<Row> m_rows;
};

// The searchable list of the active leaf accounts, in a draggable sheet. It closes with a pick
// (`picked` fires once) or without one; either way `closed` fires. Every change of the search
// asks the database anew; the list keeps the previous answer until the newest one arrives, and
// an answer to an older search is dropped.
class AccountSearchSheet : public VPickerFrame
{
    Q_OBJECT

public:
    static AccountSearchSheet *open(QWidget *context, AppScope &scope);

    explicit AccountSearchSheet(AppScope &scope, QWidget *parent = nullptr);
    ~AccountSearchSheet() override;

    AccountSearchModel *model() const { return m_model; }
    QLineEdit *searchInput() const { return searchField(); }
    // "No accounts found", shown while no leaf account is listed.
    VEmptyState *emptyState() const { return m_empty; }

signals:
    void picked(const AccountSelection &selection);
    void closed();

protected:
    void choose(int row) override;

private:
    void search(const QString &text);

    AppScope &m_scope;
    bool m_rtl;
    AccountSearchModel *m_model;
    VEmptyState *m_empty = nullptr;
    std::unique_ptr<QueryWatch> m_watch;
    quint64 m_generation = 0;
};
