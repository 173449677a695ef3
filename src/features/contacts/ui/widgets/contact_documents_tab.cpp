/*
 * Builds the frame shared by a contact's document tabs: a product filter above a stack of four
 * pages, of which one shows at a time. A subclass reads the documents and calls showLoading,
 * showError or showItems, each of which sets the view state together with its page. A change of
 * the chosen products comes in through ContactItemFilterState and is handed to the subclass by
 * productsChanged. Taps go the other way, from the list's index to the model's item and on to the
 * router.
 */
#include "features/contacts/ui/widgets/contact_documents_tab.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "features/contacts/providers/contact_item_filter_state.h"
#include "features/contacts/ui/widgets/contact_document_delegate.h"
#include "features/contacts/ui/widgets/contact_document_list_model.h"
#include "features/contacts/ui/widgets/contact_product_filter_bar.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_error_state.h"
#include "shared/widgets/v_icons.h"

#include <QListView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

// The filter bar is given m_contactId, not the parameter, which has been moved from by then. The
// pages need m_pages as their parent, so it has to be created before them.
ContactDocumentsTab::ContactDocumentsTab(AppScope &scope, QString contactId, const QString &emptyTitle,
                                         VIconData emptyIcon, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_contactId(std::move(contactId)),
      m_filterBar(new ContactProductFilterBar(scope, m_contactId, this)), m_pages(new QStackedWidget(this)),
      m_loading(new QWidget(m_pages)),
      m_error(new VErrorState(QStringLiteral("contactDocuments"), localized(u"Error"_qs, u"خطأ"_qs),
                              localized(u"Retry"_qs, u"إعادة المحاولة"_qs), m_pages)),
      m_empty(new VEmptyState(emptyTitle, m_pages)), m_list(new QListView(m_pages)),
      m_model(new ContactDocumentListModel(this))
{
    auto *column = new QVBoxLayout(this);
    const int side = int(ResponsiveContext::contentPadding(this));
    column->setContentsMargins(side, 12, side, 0);
    column->setSpacing(8);
    column->addWidget(m_filterBar);
    column->addWidget(m_pages, 1);

    auto *busy = new QProgressBar(m_loading);
    busy->setObjectName(QStringLiteral("contactDocumentsLoading"));
    // An empty range turns the bar into a moving busy indicator with no percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(64, 4);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(busy, 0, Qt::AlignCenter);
    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_error);
    m_empty->setObjectName(QStringLiteral("contactDocumentsEmpty"));
    m_empty->setDsIcon(emptyIcon);
    m_empty->setTone(VEmptyTone::neutral);
    m_empty->setCompact(true);
    m_pages->addWidget(m_empty);

    m_list->setObjectName(QStringLiteral("contactDocumentsList"));
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_list->setItemDelegate(new ContactDocumentDelegate(*m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Holds because the delegate gives each row the same height; the view can then measure one row
    // instead of thousands.
    m_list->setUniformItemSizes(true);
    // Pointer moves arrive with no button held, for the border a hovered card gets.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { openRow(index.row()); });
    m_pages->addWidget(m_list);
    m_pages->setCurrentWidget(m_loading);

    // The signal is sent with a contact's id, so changes meant for another contact are dropped.
    // The pure virtual is called from the signal, not from this constructor, where the subclass
    // does not exist yet.
    connect(&scope.service<ContactItemFilterState>(), &ContactItemFilterState::changed, this,
            [this](const QString &id) {
                if (id == m_contactId)
                    productsChanged();
            });
}

QString ContactDocumentsTab::localized(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QStringList ContactDocumentsTab::productIds() const
{
    return m_scope.service<ContactItemFilterState>().productIds(m_contactId);
}

// Does nothing for a row that is out of range or when the tab has no router.
void ContactDocumentsTab::openRow(int row)
{
    const ContactDocumentItem *item = m_model->itemAt(row);
    if (!item)
        return;
    if (Router *router = Router::of(this))
        router->pushNamed(item->routeName, {{u"id"_qs, item->id}});
}

void ContactDocumentsTab::showLoading()
{
    m_view = View::loading;
    m_pages->setCurrentWidget(m_loading);
}

// The model keeps its rows meanwhile; only the page changes.
void ContactDocumentsTab::showError(const QString &message, std::function<void()> retry)
{
    m_view = View::error;
    m_error->setText(message);
    m_error->setOnRetry(std::move(retry));
    m_pages->setCurrentWidget(m_error);
}

void ContactDocumentsTab::showItems(std::vector<ContactDocumentItem> items)
{
    // Asked before the move, after which items no longer tells.
    const bool none = items.empty();
    m_model->setItems(std::move(items));
    m_view = none ? View::empty : View::list;
    // The cast gives both branches a common type, as neither widget class converts to the other.
    m_pages->setCurrentWidget(none ? static_cast<QWidget *>(m_empty) : m_list);
}
