/*
 * Presets the shared filter button to its outlined style and gives it an object name, passing the
 * press callback on unchanged.
 */
#pragma once

#include "shared/filters/ui/filter_button.h"

// The statement tab's full-width outlined filter button.
class ContactStatementFilterButton : public FilterButton
{
public:
    explicit ContactStatementFilterButton(std::function<void()> onPressed, QWidget *parent = nullptr)
        : FilterButton(Style::outlined, std::move(onPressed), parent)
    {
        setObjectName(QStringLiteral("contactStatementFilterButton"));
    }
};
