#include "features/vouchers/ui/widgets/account_search_sheet.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/accounts/data/account_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_sheet.h"

#include <QListWidget>
#include <QVBoxLayout>

struct AccountSearchSheet::State
{
    QListWidget *list = nullptr;
    std::vector<AccountSelection> rows;
    std::unique_ptr<QueryWatch> watch;
};

AccountSearchSheet *AccountSearchSheet::open(QWidget *context, AppScope &scope)
{
    if (!context)
        return nullptr;
    auto *sheet = new AccountSearchSheet(scope, context->window());
    VSheet *host = VSheet::openDraggable(context, sheet, {0.5, 0.75, 0.95});
    connect(host, &VSheet::closed, sheet, &AccountSearchSheet::closed);
    return sheet;
}

AccountSearchSheet::AccountSearchSheet(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<State>())
{
    setObjectName(QStringLiteral("accountSearchSheet"));
    auto *column = new QVBoxLayout(this);
    m_state->list = new QListWidget(this);
    m_state->list->setObjectName(QStringLiteral("accountSearchList"));
    column->addWidget(m_state->list);
    connect(m_state->list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pickRow(m_state->list->row(item)); });
    const bool rtl = ResponsiveContext::isRtl(parent);
    m_state->watch =
        scope.service<AccountRepository>().watchAll(std::nullopt, [this, rtl](const std::vector<Account> &accounts) {
            m_state->rows.clear();
            m_state->list->clear();
            for (const Account &account : accounts) {
                if (account.isParent)
                    continue;
                const QString name = rtl && account.nameAr ? *account.nameAr : account.name;
                m_state->rows.push_back({account.id, name, account.code});
                m_state->list->addItem(name);
            }
        });
}

AccountSearchSheet::~AccountSearchSheet() = default;

int AccountSearchSheet::rowCount() const
{
    return int(m_state->rows.size());
}

void AccountSearchSheet::pickRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    emit picked(m_state->rows.at(std::size_t(row)));
    VSheet::closeHolding(this);
}

QAbstractItemView *AccountSearchSheet::list() const
{
    return m_state->list;
}
