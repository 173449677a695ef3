/*
 * Keeps a chosen value beside a drop-down and brings the two together in showValue, which runs
 * after each change of entries or value. Entries and value may therefore arrive in either order.
 * Only a pick by the user goes the other way, from the drop-down into the value, and is announced.
 */
#include "features/products/ui/widgets/product_form_choice.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QComboBox>
#include <QProgressBar>
#include <QVBoxLayout>

ProductFormChoice::ProductFormChoice(const QString &label, std::optional<QString> noneText, QWidget *parent)
    : QWidget(parent), m_noneText(std::move(noneText)),
      m_label(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), this)),
      m_box(new QComboBox(this)), m_progress(new QProgressBar(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addWidget(m_box);
    column->addWidget(m_progress);
    m_box->setMinimumHeight(40);
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_box->setMinimumContentsLength(8);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    setEntries({});
    // The activated signal comes from user action only, so refilling the box or selecting by code
    // does not overwrite the stored value.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_box->itemData(index);
        // The none entry was added without data, so its invalid variant becomes an absent value.
        m_value = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
        emit picked(m_value);
    });
}

bool ProductFormChoice::isReading() const
{
    // Asks for the explicit hidden state, which is right even while the form itself is not on
    // screen.
    return !m_progress->isHidden();
}

void ProductFormChoice::setReading()
{
    m_box->hide();
    m_progress->show();
}

void ProductFormChoice::setFailed()
{
    hide();
}

void ProductFormChoice::setEntries(const std::vector<Entry> &entries)
{
    m_entries = entries;
    m_box->clear();
    if (m_noneText)
        m_box->addItem(*m_noneText);
    for (const Entry &entry : m_entries)
        m_box->addItem(entry.text, entry.value);
    m_progress->hide();
    m_box->show();
    showValue();
}

void ProductFormChoice::setValue(const std::optional<QString> &value)
{
    m_value = value;
    showValue();
}

void ProductFormChoice::showValue()
{
    if (!m_value) {
        m_box->setCurrentIndex(m_noneText ? 0 : -1);
        return;
    }
    // A value not among the entries gives index -1, which clears the selection and leaves m_value
    // alone.
    m_box->setCurrentIndex(m_box->findData(*m_value));
}
