#pragma once

#include "categories_table.h"

#include <QCoroTask>

class AppScope;
class QWidget;

// Deleting a category from a list: asked first, then told how it went over the window of
// `context` (skipped when `context` has closed meanwhile).
struct CategoryDeletion
{
    static QCoro::Task<void> confirmAndDelete(QWidget *context, AppScope &scope, Category category);
};
