/*
 * Holds a stack of four pages and switches between them from a status, a row count and an error
 * text. The constructor makes the loading, error and empty pages, and the caller supplies the rows
 * page. show() picks the page and records it in m_view, which it reads back on the next loading
 * status to decide whether the rows may stay up.
 */
#include "shared/widgets/v_list_states.h"

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_error_state.h"
#include "shared/widgets/v_loading_shimmer.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <optional>

VListStates::VListStates(const QString &namePrefix, QWidget *rows, QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_loading(new QWidget(this)),
      m_error(new VErrorState(
          namePrefix, ResponsiveContext::localized(this, QStringLiteral("Error"), QStringLiteral("خطأ")),
          ResponsiveContext::localized(this, QStringLiteral("Retry"), QStringLiteral("إعادة المحاولة")), this)),
      m_empty(new VEmptyState(QString(), this)), m_rows(rows)
{
    const int side = int(ResponsiveContext::contentPadding(this));
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_loading->setObjectName(namePrefix + QStringLiteral("Loading"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(side, 4, side, 0);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::list, 6, std::nullopt, m_loading));
    loadingColumn->addStretch(1);

    m_error->setObjectName(namePrefix + QStringLiteral("Error"));
    m_error->layout()->setContentsMargins(side, 0, side, 0);
    // No callback is set yet, so Retry would do nothing; setOnRetry reveals it.
    m_error->retryButton()->setVisible(false);

    m_empty->setObjectName(namePrefix + QStringLiteral("Empty"));
    m_empty->setTone(VEmptyTone::neutral);

    // The first page added becomes the current one, so loading is up before any show() call,
    // matching m_view's initial value.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_rows);
}

QLabel *VListStates::errorText() const
{
    return m_error->textLabel();
}

VButton *VListStates::retryButton() const
{
    return m_error->retryButton();
}

void VListStates::setOnRetry(std::function<void()> retry)
{
    // Tested before the move below, because a moved-from std::function has an unspecified state.
    m_error->retryButton()->setVisible(bool(retry));
    m_error->setOnRetry(std::move(retry));
}

VListStates::View VListStates::show(ListStatus status, int rowCount, const QString &error)
{
    switch (status) {
    case ListStatus::loading:
        // With keeping on, a reload over 12 visible rows leaves the page alone. A reload after an
        // error or from the empty page still shows the shimmer, since m_view is not rows then.
        if (m_keepRows && m_view == View::rows && rowCount > 0)
            return m_view;
        m_view = View::loading;
        m_stack->setCurrentWidget(m_loading);
        return m_view;
    case ListStatus::error:
        m_view = View::error;
        m_error->setText(ResponsiveContext::failureText(this, error));
        m_stack->setCurrentWidget(m_error);
        return m_view;
    case ListStatus::rows:
        break;
    }
    m_view = rowCount == 0 ? View::empty : View::rows;
    m_stack->setCurrentWidget(m_view == View::empty ? static_cast<QWidget *>(m_empty) : m_rows);
    return m_view;
}
