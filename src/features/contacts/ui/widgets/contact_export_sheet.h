#pragma once

#include "contacts_table.h"
#include "features/contacts/data/contact_statement_types.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

template <class T> class QPromise;

class AppScope;
class QAbstractButton;
class QCheckBox;
class QProgressBar;
class QWidget;
class VText;

// The statement export sheet over the host's window: print, share as PDF, share as a
// spreadsheet, with the one-page choice. Completes when the sheet closes.
QCoro::Task<void> showContactExportSheet(AppScope &scope, QWidget *host, ContactBalanceSummary summary, Contact contact,
                                         std::optional<StatementPeriod> period, std::vector<StatementEntry> entries);

// The sheet itself: the one-page switch and the three actions. One action runs at a time; a
// success closes the sheet, a failure says why in a snack bar and leaves it open for another try.
// Its texts are Arabic in a right-to-left window, and so are the documents it makes.
class ContactExportSheet : public QWidget
{
    Q_OBJECT

public:
    enum class Action { print, pdf, xlsx };

    ContactExportSheet(AppScope &scope, ContactBalanceSummary summary, Contact contact,
                       std::optional<StatementPeriod> period, std::vector<StatementEntry> entries, bool rtl,
                       QWidget *parent = nullptr);
    ~ContactExportSheet() override;

    // Opens the sheet over the window of `host`, in the host's direction.
    static ContactExportSheet *open(QWidget *host, AppScope &scope, ContactBalanceSummary summary, Contact contact,
                                    std::optional<StatementPeriod> period, std::vector<StatementEntry> entries);
    // Completes once the sheet has closed (or at once when it has).
    QCoro::Task<void> untilClosed();

    bool isBusy() const { return m_busy; }
    bool isOnePage() const { return m_onePage; }
    bool isRtl() const { return m_rtl; }
    // The contact's name as the file names carry it.
    const QString &stub() const { return m_stub; }
    QString title() const;

    QCheckBox *onePageSwitch() const { return m_switch; }
    QAbstractButton *tile(Action action) const;
    QProgressBar *busyBar() const { return m_busyBar; }

    // What a tap on the action's row does: nothing while another runs.
    QCoro::Task<void> run(Action action);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Tile;

    QCoro::Task<void> perform(Action action);
    void setBusy(bool busy);
    QString tr2(const QString &english, const QString &arabic) const { return m_rtl ? arabic : english; }

    AppScope &m_scope;
    ContactBalanceSummary m_summary;
    Contact m_contact;
    std::optional<StatementPeriod> m_period;
    std::vector<StatementEntry> m_entries;
    bool m_rtl;
    QString m_stub;
    bool m_busy = false;
    bool m_onePage = false;
    bool m_dismissed = false;
    QPointer<QWidget> m_window;
    VText *m_title;
    QCheckBox *m_switch;
    Tile *m_print;
    Tile *m_pdf;
    Tile *m_xlsx;
    QProgressBar *m_busyBar;
    // Outlives the sheet, so whoever waits for it to close hears it even when the window goes first.
    std::shared_ptr<QPromise<void>> m_closed;
};
