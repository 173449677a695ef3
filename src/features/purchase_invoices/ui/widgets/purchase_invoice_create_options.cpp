/*
 * Builds the sheet that offers the two ways to start a purchase invoice and runs the chosen one.
 * open creates the widget and hands it to the sheet, the constructor sets up the column, and
 * addRow fills it with one button per choice. Each button owns its action, so nothing is kept here
 * but pointers to the two rows.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_create_options.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Returns null when there is no context, so callers must check the result before using it.
PurchaseInvoiceCreateOptions *PurchaseInvoiceCreateOptions::open(QWidget *context, Actions actions)
{
    if (!context)
        return nullptr;
    auto *options = new PurchaseInvoiceCreateOptions(std::move(actions), context->window());
    // The widget is a child of the window and would take its layout direction, so the direction of
    // the context is set explicitly.
    options->setLayoutDirection(context->layoutDirection());
    VSheet::open(context, options, 0.5);
    return options;
}

PurchaseInvoiceCreateOptions::PurchaseInvoiceCreateOptions(Actions actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchaseInvoiceCreateOptions"));
    // The column has to exist before the first addRow, which adds its button through layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(4);
    const AppTheme &theme = AppTheme::of(parent);
    m_direct = addRow(
        QStringLiteral("direct"),
        ResponsiveContext::localized(parent, QStringLiteral("Create Invoice"), QStringLiteral("إنشاء فاتورة")),
        QStringLiteral("فاتورة مباشرة (بدون أمر شراء)"), theme.colorScheme.primary, true, std::move(actions.direct));
    m_fromOrder =
        addRow(QStringLiteral("fromOrder"),
               ResponsiveContext::localized(parent, QStringLiteral("Purchase Orders"), QStringLiteral("أوامر الشراء")),
               QStringLiteral("إنشاء فاتورة من أمر شراء موجود"), QColor::fromRgb(0xFF16A34A), false,
               std::move(actions.fromOrder));
}

// name becomes the suffix of the object names, so "direct" gives createOption_direct,
// createOptionTitle_direct and createOptionSubtitle_direct. It must differ between rows to keep
// them apart.
QAbstractButton *PurchaseInvoiceCreateOptions::addRow(const QString &name, const QString &title,
                                                      const QString &subtitle, const QColor &color, bool invoiceIcon,
                                                      std::function<void()> action)
{
    auto *row = new QPushButton(this);
    row->setObjectName(QStringLiteral("createOption_") + name);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // A push button works out its size from its own text and icon, not from a layout placed inside
    // it, so the height is set by hand.
    row->setFixedHeight(68);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The title sits in a child label and the button has no text, so it needs this name for screen
    // readers.
    row->setAccessibleName(title);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(12);
    auto *tile = new QLabel(row);
    tile->setFixedSize(42, 42);
    tile->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the 0.14 opacity in the style sheet; the default colour name would drop it and
    // paint a solid tile.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px;")
                            .arg(AppColors::withOpacity(color, 0.14).name(QColor::HexArgb)));
    tile->setPixmap(VIcon::toPixmap(invoiceIcon ? VIcons::invoice : VIcons::cart, 22, color, devicePixelRatioF()));
    line->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), row);
    heading->setObjectName(QStringLiteral("createOptionTitle_") + name);
    texts->addWidget(heading);
    auto *sub = new VText(subtitle, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), row);
    sub->setObjectName(QStringLiteral("createOptionSubtitle_") + name);
    sub->setThemedColor(AppColors::muted, AppColors::darkInk2);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    auto *chevron = new QLabel(row);
    // A right-to-left layout moves the chevron to the other side but does not flip its picture, so
    // the matching icon is picked here.
    chevron->setPixmap(VIcon::toPixmap(ResponsiveContext::isRtl(parentWidget()) ? VIcons::chevLeft : VIcons::chevRight,
                                       18, AppTheme::of(parentWidget()).mode.text2, devicePixelRatioF()));
    line->addWidget(chevron);
    connect(row, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // The sheet goes first; what the row opens comes up over the list.
        VSheet::closeHolding(this);
        // A row without an action still closes the sheet.
        if (action)
            action();
    });
    layout()->addWidget(row);
    return row;
}
