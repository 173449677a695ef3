#include "features/returns/ui/screens/return_detail_screen.h"

ReturnDetailScreen::ReturnDetailScreen(AppScope &scope, ReturnKind kind, QString returnId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_kind(kind), m_id(std::move(returnId))
{
}

ReturnDetailScreen::~ReturnDetailScreen() = default;
