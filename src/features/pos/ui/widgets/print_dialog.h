#pragma once

#include "features/pos/data/receipt_builder.h"
#include "shared/widgets/v_modal_overlay.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppScope;
class QVBoxLayout;
class VButton;
class VIconButton;
class VText;

// The choice of how to print a receipt that already exists (a reprint from an order, an
// invoice): on an A4 printer through the system print dialog, on a thermal printer, or not at
// all. A modal dialog over a dimmed barrier; its close button, "Skip", a tap on the barrier and
// Escape close it, the last two also while a print runs. It deletes itself once closed.
class PrintDialog : public VModalOverlay
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 420;

    // Opens the dialog over the window of `context` for this receipt. Null without a context.
    static PrintDialog *open(QWidget *context, AppScope &scope, ReceiptData receipt);

    ~PrintDialog() override;

    // Closes the dialog as its close button does; `closed` fires once. A print or a scan still
    // running then ends without showing anything.
    void dismiss() override;
    bool isClosed() const { return m_closed; }

    bool isPrinting() const { return m_printing; }
    bool isScanning() const { return m_scanning; }
    // The text of the error box; none while the box is hidden.
    const std::optional<QString> &error() const { return m_error; }

signals:
    void closed();

private:
    class OptionTile;

    PrintDialog(QWidget *window, AppScope &scope, ReceiptData receipt);

    void build();
    void showState();
    QString tr(const QString &english, const QString &arabic) const;

    QCoro::Task<void> printA4();
    QCoro::Task<void> scanThermal();

    AppScope &m_scope;
    const ReceiptData m_receipt;
    bool m_printing = false;
    bool m_scanning = false;
    // Only the latest of overlapping scans reports.
    int m_scanGeneration = 0;
    std::optional<QString> m_error;
    bool m_closed = false;

    VIconButton *m_close = nullptr;
    OptionTile *m_a4 = nullptr;
    OptionTile *m_thermal = nullptr;
    QWidget *m_errorBox = nullptr;
    VText *m_errorText = nullptr;
    VButton *m_skip = nullptr;
};
