/*
 * Chooses which action buttons to show from the values its owner passes in. Each setValues call
 * stores the values and runs rebuild, which deletes the old buttons and creates new ones instead
 * of updating them. A button pointer taken from an accessor is therefore good only until the next
 * setValues call.
 */
#include "features/vouchers/ui/widgets/voucher_action_buttons.h"

#include "core/theme/app_theme.h"
#include "features/vouchers/ui/widgets/voucher_looks.h"
#include "shared/widgets/v_button.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor approveGreen = QColor::fromRgb(0x22, 0xC5, 0x5E);
const QColor reverseAmber = QColor::fromRgb(0xF5, 0x9E, 0x0B);

// The spinner that stands in for a running action's icon: an open ring, 20 points, stroke 2.
QIcon spinnerIcon(const QColor &color)
{
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at the top and runs 270 degrees, leaving the upper right quarter open.
    painter.drawArc(QRectF(2, 2, 16, 16), 90 * 16, 270 * 16);
    // The painter has to let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}
} // namespace

VoucherActionButtons::VoucherActionButtons(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("voucherActionButtons"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Has to follow the creation of the layout, which rebuild fetches and adds to. The default
    // values have an empty status, so the widget starts hidden and without buttons.
    rebuild();
}

void VoucherActionButtons::setValues(Values values)
{
    m_values = std::move(values);
    rebuild();
}

void VoucherActionButtons::rebuild()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Deleting a button also takes it out of the layout. The pointers are reset because a status
    // may create none of them, and both the accessors and the visibility test below rely on null.
    for (VButton **button : {&m_approve, &m_delete, &m_reverse}) {
        delete *button;
        *button = nullptr;
    }
    const Values &v = m_values;
    auto make = [&](const QString &en, const QString &ar, VButtonVariant variant, VIconData icon, const char *name,
                    const std::function<void()> &action, std::optional<QColor> spinner) {
        auto *button = new VButton(VoucherLooks::pick(this, en, ar), variant, VButtonSize::lg, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFullWidth(true);
        // Approve and Reverse pass a spinner colour, Delete passes none. While a draft is busy,
        // Approve therefore shows the ring and Delete keeps its trash icon, though both are
        // disabled.
        if (v.busy && spinner) {
            button->setIcon(spinnerIcon(*spinner));
            button->setProperty("spinner", true);
        } else {
            button->setDsIcon(icon);
        }
        // Without an action the button is disabled.
        if (!v.busy && action)
            button->setOnPressed(action);
        column->addWidget(button);
        return button;
    };
    // Either flag overrides the status, so an approved voucher that has been reversed gets no
    // button.
    const bool hidden = v.reversed || v.reversalEntry;
    if (!hidden && v.status == u"draft") {
        m_approve = make(u"Approve"_qs, u"اعتماد"_qs, VButtonVariant::primary, VIcons::check, "voucherApproveButton",
                         v.onApprove, AppColors::white);
        m_approve->setColor(approveGreen);
        m_delete = make(u"Delete"_qs, u"حذف"_qs, VButtonVariant::outlined, VIcons::trash, "voucherDeleteButton",
                        v.onDelete, std::nullopt);
        m_delete->setColor(AppTheme::of(this).colorScheme.error);
    } else if (!hidden && v.status == u"approved") {
        m_reverse = make(u"Reverse"_qs, u"عكس"_qs, VButtonVariant::outlined, VIcons::sync, "voucherReverseButton",
                         v.onReverse, reverseAmber);
        m_reverse->setColor(reverseAmber);
    }
    // Delete needs no test of its own, since it is only created together with Approve.
    setVisible(m_approve || m_reverse);
}
