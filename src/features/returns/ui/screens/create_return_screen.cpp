#include "features/returns/ui/screens/create_return_screen.h"

CreateReturnScreen::CreateReturnScreen(AppScope &scope, ReturnKind kind, std::optional<QString> sourceId,
                                       QWidget *parent)
    : QWidget(parent), m_scope(scope), m_kind(kind), m_sourceId(std::move(sourceId))
{
}

CreateReturnScreen::~CreateReturnScreen() = default;
