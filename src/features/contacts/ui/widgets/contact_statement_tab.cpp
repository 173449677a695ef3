#include "features/contacts/ui/widgets/contact_statement_tab.h"

ContactStatementTab::ContactStatementTab(AppScope &, QString, QWidget *parent) : QWidget(parent), m_impl(nullptr) {}
