/*
 * Words the result of a print in the language the caller's flag selects; nothing is stored.
 */
#include "features/pos/ui/widgets/print_messages.h"

QString PrintMessages::printed(bool english)
{
    return english ? u"Receipt printed successfully"_qs : u"تمت طباعة الإيصال بنجاح"_qs;
}

QString PrintMessages::failed(bool english, const QString &reason)
{
    return (english ? u"Print failed"_qs : u"فشلت الطباعة"_qs) + u": "_qs + reason;
}
