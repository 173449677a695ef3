/*
 * Shows a contact as a card: a painted avatar and role badges beside the name, then a row for each
 * detail that has a value. The content is not updated piece by piece: a new contact or a change of
 * layout direction goes through rebuild(), which makes a fresh body from the stored contact and
 * hands it to the base card. The two small painted widgets are private to this code and know
 * nothing of the contact beyond the text and colour they are given.
 */
#include "features/contacts/ui/widgets/contact_info_card.h"

#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int infoAvatarEdge = 44;

// The round avatar in the primary container colour with the name's letter.
class Avatar : public QWidget
{
public:
    Avatar(QString letter, QWidget *parent) : QWidget(parent), m_letter(std::move(letter))
    {
        // The fixed square makes the ellipse drawn over the whole rect a circle.
        setFixedSize(infoAvatarEdge, infoAvatarEdge);
    }
    QString letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colours are looked up at each paint, so the avatar keeps no copy that could go
        // stale.
        const AppColorScheme &colors = AppTheme::of(this).colorScheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(colors.onPrimaryContainer);
        painter.setFont(AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700).font());
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

// A role badge: the label in the role's colour on a light tint of it.
class RoleBadge : public QWidget
{
public:
    RoleBadge(QString label, QColor color, QWidget *parent)
        : QWidget(parent), m_label(std::move(label)), m_color(color)
    {
        // With a fixed policy the layout neither stretches nor squeezes the badge, so sizeHint()
        // alone decides its size.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString label() const { return m_label; }
    QSize sizeHint() const override
    {
        // A few pixels of slack: an Arabic label drawn in its fallback face may run wider than
        // the measure, and would lose its last letters to the ellipsis.
        const QFontMetricsF metrics(font());
        // The width is rounded up before the slack is added: a label measuring 40.3 asks for 41 +
        // 6 = 47 pixels of content. The 8 and 2 must match those given to contentBox() in
        // paintEvent(), or the label is drawn in a box other than the one measured.
        return VPill::sizeFor(QSizeF(std::ceil(metrics.horizontalAdvance(m_label)) + 6, metrics.height()), 8, 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VPill::paint(painter, QRectF(rect()), AppColors::withOpacity(m_color, 0.14));
        VPill::paintLabel(painter, VPill::contentBox(QRectF(rect()), 8, 2), m_label, font(), m_color,
                          layoutDirection(), Qt::AlignCenter);
    }
    // The hint is measured with the widget's font, and rebuild() sets that font after
    // construction, so the layout has to be told to ask for the size again.
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            updateGeometry();
    }

private:
    QString m_label;
    QColor m_color;
};
} // namespace

ContactInfoCard::ContactInfoCard(const Contact &contact, QWidget *parent) : VCard(nullptr, parent), m_contact(contact)
{
    setObjectName(QStringLiteral("contactInfoCard"));
    setPadding(QMargins(16, 14, 16, 16));
    // The base was given no child, so this first build supplies both the title and the content.
    rebuild();
}

QString ContactInfoCard::avatarLetter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane is two code units; cut neither in half.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // For "ali" this gives "A". A name opening with an emoji stored as a surrogate pair gives both
    // units, while a name that is one lone high surrogate gives just that unit, because the size
    // check keeps the length at 1.
    return name.left(length).toUpper();
}

void ContactInfoCard::setContact(const Contact &contact)
{
    m_contact = contact;
    rebuild();
}

void ContactInfoCard::rebuild()
{
    // This local tr hides QObject::tr within the method; it picks one of the two texts given by
    // the language of the card.
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    setTitle(tr(u"Contact Info"_qs, u"معلومات جهة الاتصال"_qs));
    const AppTheme &theme = AppTheme::of(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    auto *avatar = new Avatar(avatarLetter(m_contact.name), body);
    avatar->setObjectName(QStringLiteral("contactInfoAvatar"));
    // Aligned to the top, the avatar stays level with the name when the column beside it grows
    // taller than the avatar.
    first->addWidget(avatar, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(6);
    auto *name = new VText(m_contact.name, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(600),
                           body);
    name->setObjectName(QStringLiteral("contactInfoName"));
    who->addWidget(name);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    // A contact may hold several roles at once, so each flag is tested on its own and the badges
    // line up in the order of the calls below.
    auto addBadge = [&](bool set, const QString &objectName, const QString &label, const QColor &color) {
        if (!set)
            return;
        auto *badge = new RoleBadge(label, color, body);
        badge->setObjectName(objectName);
        badge->setFont(AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(600).font());
        badges->addWidget(badge);
    };
    addBadge(m_contact.isCustomer, QStringLiteral("contactBadgeCustomer"), tr(u"Customer"_qs, u"عميل"_qs),
             ContactDetailColors::customer);
    addBadge(m_contact.isSupplier, QStringLiteral("contactBadgeSupplier"), tr(u"Supplier"_qs, u"مورد"_qs),
             ContactDetailColors::supplier);
    addBadge(m_contact.isEmployee, QStringLiteral("contactBadgeEmployee"), tr(u"Employee"_qs, u"موظف"_qs),
             ContactDetailColors::employee);
    // The stretch takes the spare width, which keeps the badges together at the start of the row.
    badges->addStretch(1);
    who->addLayout(badges);
    first->addLayout(who, 1);
    column->addLayout(first);

    // A missing value and an empty string are treated alike: neither leaves an icon without text.
    auto addRow = [&](const std::optional<QString> &value, VIconData icon, const QString &objectName,
                      bool readsLeftToRight) {
        if (!value || value->isEmpty())
            return;
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new VIcon(icon, 16, AppColors::withOpacity(theme.colorScheme.onSurface, 0.45), body), 0,
                       Qt::AlignTop);
        auto *text = new VText(*value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), body);
        text->setObjectName(objectName);
        // Both shades are worked out now, one from each theme, and given to the text together,
        // rather than just the shade of the current theme.
        text->setThemedColor(
            AppColors::withOpacity(AppTheme::of(Brightness::Light).colorScheme.onSurface, 0.75),
            AppColors::withOpacity(AppTheme::of(Brightness::Dark).colorScheme.onSurface, 0.75));
        // A phone number or an e-mail address reads left to right in Arabic too, from the
        // row's start.
        if (readsLeftToRight) {
            text->setLayoutDirection(Qt::LeftToRight);
            // The text itself now runs left to right, so its side must come from the card: right
            // in an Arabic window, left otherwise. AlignAbsolute makes Qt take that side literally
            // instead of mirroring it.
            text->setAlignment(Qt::AlignAbsolute | (ResponsiveContext::isRtl(this) ? Qt::AlignRight : Qt::AlignLeft));
        }
        row->addWidget(text, 1);
        column->addLayout(row);
    };
    addRow(m_contact.phone, VIcons::phone, QStringLiteral("contactInfoPhone"), true);
    addRow(m_contact.email, VIcons::mail, QStringLiteral("contactInfoEmail"), true);
    // An address is ordinary prose and may be Arabic, so it keeps the direction of the card,
    // unlike the other three values.
    addRow(m_contact.address, VIcons::report, QStringLiteral("contactInfoAddress"), false);
    addRow(m_contact.taxNumber, VIcons::invoice, QStringLiteral("contactInfoTaxNumber"), true);
    // The body is handed over last, once its rows are complete.
    setChild(body);
}

void ContactInfoCard::changeEvent(QEvent *event)
{
    VCard::changeEvent(event);
    // The labels follow the interface language, which arrives as a change of direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}
