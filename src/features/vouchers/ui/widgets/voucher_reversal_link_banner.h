#pragma once

#include "vouchers_table.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppScope;

// Links a reversal to the voucher it reverses ("Reversal of RV-0042"), else a reversed voucher
// to its reversal ("Reversed by RV-0043"). It shows nothing until the other voucher has been
// read, and nothing when that read fails. The other voucher is the row the link names, by its
// local id or by the server's id the link may still hold, and shows that row's number; a voucher
// not on this device reads as "#" and the first eight characters of its id, and cannot be opened.
class VoucherReversalLinkBanner : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { none, reversalOf, reversedBy };

    VoucherReversalLinkBanner(AppScope &scope, const Voucher &voucher, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The text shown, empty until the other voucher has been read.
    QString text() const { return m_text; }
    // The other voucher exists here, so a tap opens it.
    bool isLinked() const { return m_target.has_value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> load(QString targetId);
    void refreshText();

    AppScope &m_scope;
    Mode m_mode = Mode::none;
    QString m_targetId;
    bool m_loaded = false;
    std::optional<Voucher> m_target;
    QString m_text;
};
