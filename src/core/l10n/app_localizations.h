#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The shared message catalogue: texts that several screens show, in Arabic and English. Each
// message is an accessor named by its key; a message with a parameter is a method taking it.
// Texts that only one screen shows are not here: that screen carries its own Arabic and English
// pair and picks one by the layout direction.
//
// The keys of every parameterless message, so that each language is checked for completeness
// in one place and a missing override fails to build.
#define VELTANO_L10N_MESSAGES(X)                                                                                       \
    X(accountingEntryPreview)                                                                                          \
    X(accountName)                                                                                                     \
    X(accountsPayable)                                                                                                 \
    X(approved)                                                                                                        \
    X(approveImmediately)                                                                                              \
    X(approveImmediatelyDesc)                                                                                          \
    X(balanced)                                                                                                        \
    X(cancel)                                                                                                          \
    X(cancelled)                                                                                                       \
    X(category)                                                                                                        \
    X(completed)                                                                                                       \
    X(confirmed)                                                                                                       \
    X(contraVoucher)                                                                                                   \
    X(countByCategory)                                                                                                 \
    X(countByProduct)                                                                                                  \
    X(createInvoice)                                                                                                   \
    X(credit)                                                                                                          \
    X(debit)                                                                                                           \
    X(delivered)                                                                                                       \
    X(description)                                                                                                     \
    X(difference)                                                                                                      \
    X(draft)                                                                                                           \
    X(editCartItem)                                                                                                    \
    X(fullInventoryCount)                                                                                              \
    X(grandTotal)                                                                                                      \
    X(inProgress)                                                                                                      \
    X(inventory)                                                                                                       \
    X(journalEntry)                                                                                                    \
    X(journalVoucher)                                                                                                  \
    X(loading)                                                                                                         \
    X(narration)                                                                                                       \
    X(neverSynced)                                                                                                     \
    X(newVoucher)                                                                                                      \
    X(orderDate)                                                                                                       \
    X(orderItems)                                                                                                      \
    X(outstandingBalance)                                                                                              \
    X(owes)                                                                                                            \
    X(paid)                                                                                                            \
    X(paidAmount)                                                                                                      \
    X(paidAmountHint)                                                                                                  \
    X(payment)                                                                                                         \
    X(paymentVoucher)                                                                                                  \
    X(pending)                                                                                                         \
    X(poNumber)                                                                                                        \
    X(price)                                                                                                           \
    X(priceFirstNote)                                                                                                  \
    X(processing)                                                                                                      \
    X(productName)                                                                                                     \
    X(purchaseInvoice)                                                                                                 \
    X(purchaseInvoiceDesc)                                                                                             \
    X(purchaseOrderDetails)                                                                                            \
    X(quantity)                                                                                                        \
    X(quantityFirstNote)                                                                                               \
    X(quickPayment)                                                                                                    \
    X(quickPaymentDesc)                                                                                                \
    X(quickReceipt)                                                                                                    \
    X(quickReceiptDesc)                                                                                                \
    X(receiptVoucher)                                                                                                  \
    X(refund)                                                                                                          \
    X(remainingAmount)                                                                                                 \
    X(reversed)                                                                                                        \
    X(save)                                                                                                            \
    X(selectCustomer)                                                                                                  \
    X(selectSupplier)                                                                                                  \
    X(settled)                                                                                                         \
    X(supplier)                                                                                                        \
    X(supplierPayment)                                                                                                 \
    X(supplierPaymentDesc)                                                                                             \
    X(suppliersWithDues)                                                                                               \
    X(syncing)                                                                                                         \
    X(systemQty)                                                                                                       \
    X(total)                                                                                                           \
    X(totalCredit)                                                                                                     \
    X(totalDebit)                                                                                                      \
    X(totalLinePrice)                                                                                                  \
    X(totalOutstanding)                                                                                                \
    X(unitPriceLabel)                                                                                                  \
    X(vatInput)                                                                                                        \
    X(voucherDate)                                                                                                     \
    X(voucherItems)

class AppLocalizations
{
public:
    virtual ~AppLocalizations() = default;

#define VELTANO_L10N_DECLARE(key) virtual QString key() const = 0;
    VELTANO_L10N_MESSAGES(VELTANO_L10N_DECLARE)
#undef VELTANO_L10N_DECLARE
    // The count, then the word for "items"; one form for every count.
    virtual QString items(int count) const = 0;

    // A page whose screen is not built yet: its title, and what it will hold with the notice
    // that it is not available yet.
    struct UpcomingPage
    {
        QString title;
        QString message;
    };
    // The page of the screen a route names (the route table's screen name, never shown); none
    // for a screen that has no such page.
    virtual std::optional<UpcomingPage> upcomingPage(const QString &screen) const = 0;

    // "ar" or "en".
    virtual QString languageCode() const = 0;
    // The class tells the language: English only for the English catalogue, Arabic otherwise.
    bool isEnglish() const;

    // The catalogue of the interface language, or nullptr before the shell has chosen one.
    static const AppLocalizations *of();
    // Makes the catalogue of this locale's language the active one. The catalogues are kept for
    // the process, so a pointer from of() stays valid after the language changes; views read
    // of() again to show the new language.
    static void setActive(const QString &locale);
    // No active catalogue (tests, and the time before the root view is built).
    static void clearActive();

    // The supported languages in order of preference: Arabic, then English.
    static QStringList supportedLanguages();
    // True when the locale's language is one we carry; region and script do not matter.
    static bool isSupported(const QString &locale);
    // The catalogue of the locale's language. Any other language is a programming error and
    // throws std::invalid_argument naming the locale.
    static const AppLocalizations &lookup(const QString &locale);
    // The language the interface speaks: the first of the preferred locales whose language we
    // carry, else the first supported language (Arabic).
    static QString resolveLanguage(const QStringList &preferredLocales);
    // The language code of a locale name ("ar_SA" and "ar-SA" give "ar", "iw" gives "he"); the
    // text before the first "_" or "-", lower-cased, when Qt does not know the language.
    static QString languageCodeOf(const QString &locale);

protected:
    AppLocalizations() = default;
};
