#include "features/products/ui/screens/quick_product_edit_screen.h"

#include "core/app_scope.h"

QuickProductEditScreen::QuickProductEditScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("QuickProductEditScreen"));
}

QuickProductEditScreen::~QuickProductEditScreen() = default;
