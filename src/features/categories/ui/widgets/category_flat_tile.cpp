#include "features/categories/ui/widgets/category_flat_tile.h"

#include "core/theme/app_theme.h"
#include "features/categories/ui/widgets/category_glyphs.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

CategoryFlatTile::CategoryFlatTile(Category category, ListViewMode layout, CategoryTileActions actions, QWidget *parent)
    : QWidget(parent), m_category(std::move(category)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("categoryFlatTile:") + m_category.id);
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    const bool grid = layout == ListViewMode::grid2 || layout == ListViewMode::grid3;
    const bool compact = layout == ListViewMode::compact;

    auto *body = new QWidget;
    auto *name =
        new VText(CategoryFolderGlyph::displayName(parent, m_category),
                  AppTextStyle::fromMetrics(grid ? AppTypeScale::titleSmall : AppTypeScale::bodyLarge, {}), body);
    name->setObjectName(QStringLiteral("categoryName"));
    name->setMaxLines(1);
    name->setOverflow(Qt::ElideRight);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *folder = new CategoryFolderGlyph(grid ? 28 : 20, body);
    m_edit = new VIconButton(VIcons::edit, tr(u"Edit"_qs, u"تعديل"_qs), VButtonVariant::ghost, body);
    m_edit->setObjectName(QStringLiteral("categoryEditButton"));
    m_edit->setOnPressed([this] { edit(); });
    m_delete = new VIconButton(VIcons::trash, tr(u"Delete"_qs, u"حذف"_qs), VButtonVariant::ghost, body);
    m_delete->setObjectName(QStringLiteral("categoryDeleteButton"));
    m_delete->setColor(AppColors::danger);
    m_delete->setOnPressed([this] {
        if (m_actions.remove)
            m_actions.remove(m_category);
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    if (grid) {
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addStretch(1);
        column->addWidget(folder, 0, Qt::AlignHCenter);
        name->setAlignment(Qt::AlignHCenter);
        column->addWidget(name);
        column->addStretch(1);
        buttons->addStretch(1);
        buttons->addWidget(m_edit);
        buttons->addWidget(m_delete);
        buttons->addStretch(1);
        column->addLayout(buttons);
    } else {
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(folder);
        row->addWidget(name, 1);
        buttons->addWidget(m_edit);
        buttons->addWidget(m_delete);
        row->addLayout(buttons);
    }

    const bool rtl = ResponsiveContext::isRtl(parent);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (compact) {
        body->layout()->setContentsMargins(rtl ? 4 : 8, 4, rtl ? 8 : 4, 4);
        body->setParent(this);
        outer->addWidget(body);
        setCursor(Qt::PointingHandCursor);
        return;
    }
    auto *card = new VCard(nullptr, this);
    card->setObjectName(QStringLiteral("categoryFlatCard"));
    // Card padding does not mirror by itself: the wider side goes by the folder.
    card->setPadding(grid ? QMargins(12, 12, 12, 8) : (rtl ? QMargins(8, 6, 14, 6) : QMargins(14, 6, 8, 6)));
    card->setChild(body);
    card->setOnTap([this] { edit(); });
    outer->addWidget(card);
}

void CategoryFlatTile::edit()
{
    if (m_actions.edit)
        m_actions.edit(m_category);
}

void CategoryFlatTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The compact row has no card to take the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        edit();
}
