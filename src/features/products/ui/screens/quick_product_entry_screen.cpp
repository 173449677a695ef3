#include "features/products/ui/screens/quick_product_entry_screen.h"

#include "core/app_scope.h"

QuickProductEntryScreen::QuickProductEntryScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("QuickProductEntryScreen"));
}

QuickProductEntryScreen::~QuickProductEntryScreen() = default;
