/*
 * Keeps tenants in memory and answers the sign-in, profile and document-number questions asked
 * about them. A tenant is found by subdomain first, and the lookups then run on its own users and
 * roles. signIn yields a user, whose id goes to issueToken and whose record goes to profileOf,
 * which joins in the role through roleId. Lookups hand out pointers or references into the
 * containers rather than copies, so a result must not be kept across a call that adds to the same
 * container.
 */
#include "tenant_state.h"

#include <QRandomGenerator>
#include <QUuid>

#include <stdexcept>

using ServerApi::text;

const ServerUser *ServerTenant::user(qint64 id) const
{
    for (const auto &u : users) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

const ServerRole *ServerTenant::role(qint64 id) const
{
    for (const auto &r : roles) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

const ServerUser *ServerTenant::signIn(const QString &email, const QString &password) const
{
    for (const auto &u : users) {
        // The e-mail ignores case but the password must match exactly; the first matching user
        // wins.
        if (u.email.compare(email, Qt::CaseInsensitive) == 0 && u.password == password)
            return &u;
    }
    return nullptr;
}

QString ServerTenant::issueToken(qint64 userId)
{
    // 32 hex digits of a UUID followed by up to 16 from the system generator. The second part is
    // not zero-padded, so the token length varies.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-') +
                          QString::number(QRandomGenerator::system()->generate64(), 16);
    tokens.insert(token, userId);
    return token;
}

nlohmann::ordered_json ServerTenant::profileOf(const ServerUser &u) const
{
    nlohmann::ordered_json profile;
    profile["id"] = u.id;
    profile["f_name"] = text(u.firstName);
    // A default-constructed json value is null, so an empty last name is sent as null, not as an
    // empty string.
    profile["l_name"] = u.lastName.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text(u.lastName));
    profile["email"] = text(u.email);
    profile["phone"] = u.phone ? nlohmann::ordered_json(text(*u.phone)) : nlohmann::ordered_json();
    profile["image"] = nullptr;
    profile["role_id"] = u.roleId;
    // A roleId that matches no role still gives a profile, with role set to null.
    if (const ServerRole *r = role(u.roleId)) {
        nlohmann::ordered_json modules = nlohmann::ordered_json::array();
        for (const QString &m : r->modules)
            modules.push_back(text(m));
        profile["role"] = {{"id", r->id}, {"name", text(r->name)}, {"modules", modules}};
    } else {
        profile["role"] = nullptr;
    }
    return profile;
}

// Ranges include both ends and follow on from each other: for a new entity, a count of 50 grants 1
// to 50 and the next call starts at 51. The returned reference holds only until another
// reservation is added.
const ServerNumberReservation &ServerTenant::reserveNumbers(const QString &entity, qint64 count)
{
    // An entity seen for the first time is inserted as 0, which the check below raises to 1. Being
    // a reference, next also stores the advance made further down.
    qint64 &next = nextNumbers[entity];
    if (next < 1)
        next = 1;
    ServerNumberReservation r;
    r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.entity = entity;
    r.start = next;
    r.end = next + count - 1;
    r.format = numberFormats.value(entity, u"{n}"_qs);
    r.expiresAt = QDateTime::currentDateTimeUtc().addDays(numberReservationDays);
    next = r.end + 1;
    numberReservations.push_back(std::move(r));
    return numberReservations.back();
}

const QStringList &TenantState::allModules()
{
    static const QStringList modules = {
        u"dashboard_section"_qs,       u"pos_section"_qs,           u"order_section"_qs,
        u"sales_dashboard_section"_qs, u"coupon_section"_qs,        u"product_section"_qs,
        u"category_section"_qs,        u"brand_section"_qs,         u"unit_section"_qs,
        u"stock_section"_qs,           u"stock_take_section"_qs,    u"product_adjustment_section"_qs,
        u"purchase_section"_qs,        u"return_section"_qs,        u"customer_section"_qs,
        u"supplier_section"_qs,        u"contact_section"_qs,       u"account_section"_qs,
        u"voucher_section"_qs,         u"report_section"_qs,        u"currency_section"_qs,
        u"asset_section"_qs,           u"partner_section"_qs,       u"hr_section"_qs,
        u"employee_section"_qs,        u"employee_role_section"_qs, u"online_store_section"_qs,
        u"setting_section"_qs,         u"language_section"_qs,      u"counter_section"_qs,
    };
    return modules;
}

ServerTenant *TenantState::tenant(const QString &subdomain)
{
    const auto it = m_tenants.find(subdomain);
    return it == m_tenants.end() ? nullptr : &it.value();
}

// The default tenant is itself empty until one is added, so the lookup can fail without a
// subdomain too.
PushStore &TenantState::pushStore(const QString &subdomain)
{
    ServerTenant *t = tenant(subdomain.isEmpty() ? m_defaultTenant : subdomain);
    if (!t)
        throw std::out_of_range("no such tenant");
    return t->push;
}

ServerTenant &TenantState::addTenant(const QString &subdomain, const QString &companyName, const QString &ownerName,
                                     const QString &email, const QString &password)
{
    ServerTenant t;
    t.subdomain = subdomain;
    t.companyName = companyName;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    t.roles = {
        {1, u"Super Admin"_qs, allModules(), 1, now},
        {2,
         u"Cashier"_qs,
         {u"dashboard_section"_qs, u"pos_section"_qs, u"order_section"_qs, u"customer_section"_qs},
         1,
         now},
        {3,
         u"Store Keeper"_qs,
         {u"dashboard_section"_qs, u"product_section"_qs, u"category_section"_qs, u"brand_section"_qs,
          u"unit_section"_qs, u"stock_section"_qs, u"stock_take_section"_qs, u"purchase_section"_qs},
         1,
         now},
    };
    ServerUser owner;
    owner.id = 1;
    // Splits at the first space only: "Ann Mary Lee" becomes "Ann" and "Mary Lee". A single word
    // leaves the last name empty.
    const qsizetype space = ownerName.indexOf(u' ');
    owner.firstName = space < 0 ? ownerName : ownerName.left(space);
    owner.lastName = space < 0 ? QString() : ownerName.mid(space + 1);
    owner.email = email;
    owner.password = password;
    owner.roleId = 1;
    t.users.push_back(owner);
    // Inserting under an existing subdomain replaces that tenant whole, with its users, tokens and
    // reservations.
    m_tenants.insert(subdomain, std::move(t));
    if (m_defaultTenant.isEmpty())
        m_defaultTenant = subdomain;
    // t has been moved from, so the stored tenant is looked up again.
    return m_tenants[subdomain];
}

DemoSignIn TenantState::seedDemo(const QString &subdomain)
{
    // Leaves out l, o, I, O, 0 and 1, which are easily misread. The size less one keeps the
    // terminating zero out of the draw.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 14; ++i)
        password += QChar::fromLatin1(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    const QString email = u"owner@"_qs + subdomain + u".test"_qs;
    addTenant(subdomain, u"Demo Store"_qs, u"Demo Owner"_qs, email, password);
    // Needed when another tenant was added earlier, since addTenant sets the default only while
    // there is none.
    setDefaultTenant(subdomain);
    return {subdomain, email, password};
}
