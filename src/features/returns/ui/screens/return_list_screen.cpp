#include "features/returns/ui/screens/return_list_screen.h"

ReturnListScreen::ReturnListScreen(AppScope &scope, ReturnKind kind, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_kind(kind)
{
}

ReturnListScreen::~ReturnListScreen() = default;
