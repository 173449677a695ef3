#pragma once

#include "shared/widgets/catalogue_row.h"

#include <functional>

class CatalogueGlyph;

// One service item of the list: a wrench on a teal square, the title and, when there is one,
// the code under it; at the end the price with the currency symbol over a cloud that tells
// whether the item reached the server. A click runs the action.
class ServiceItemTile : public CatalogueRow
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;
        QString subtitle;
        double price = 0;
        QString currencySymbol;
        bool synced = false;
    };

    ServiceItemTile(Content content, std::function<void()> onTap, QWidget *parent = nullptr);

    const Content &content() const { return m_content; }
    CatalogueGlyph *syncMark() const { return m_syncMark; }

private:
    Content m_content;
    CatalogueGlyph *m_syncMark;
};
