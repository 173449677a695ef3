/*
 * Fills a tenant's store with a complete made-up grocery shop, so that a client has catalogue,
 * books, staff and documents from its first sync. The constant tables hold the raw material, and
 * DemoShop::seed() turns them into units, categories, brands, products, accounts and contacts,
 * keeping the ids the store returns because later records refer to them. A Month then uses those
 * ids to write about a month of trade, sharing one clock, one voucher counter and a running sum of
 * what customers owe. Its methods depend on their order, since balances are summed from what
 * earlier methods booked and returns need stored orders. Variety comes from arithmetic on counters
 * and seeds instead of random numbers, and a last pass spreads the change times over thirty days.
 */
#include "demo_shop.h"

#include "change_log.h"
#include "payroll_routes.h"
#include "finance_routes.h"
#include "purchase_invoice_routes.h"
#include "supplier_payment_routes.h"
#include "tenant_state.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One employee's day of the demo's attendance: mostly present from about eight to five, with
// late mornings, half days, leave and an absence spread over the month, each employee on days of
// their own.
struct DemoDay
{
    // One of "present", "late", "half_day", "leave" or "absent", stored as it stands in the
    // attendance record. pay() also compares it with "absent" to decide whether the day gets a
    // note.
    const char *status;
    // Null on a day without work, as is checkOut. pay() tests the pointer and stores a JSON null,
    // because building a string from a null pointer is not allowed.
    const char *checkIn;
    const char *checkOut;
    // Time from check-in to check-out in hours with no break taken off, so 08:00 to 17:00 counts
    // as 9.0.
    double hours;
};

// The result depends on the day of the month and the employee's position alone, so the same pair
// gives the same shift in each month. Employee 0 is absent on the 13th, where 13 % 13 is 0, while
// employee 1 is absent on the 8th, where 8 + 5 is 13.
DemoDay demoDay(std::size_t employee, const QDate &date)
{
    static const char *const earlyIns[] = {"07:55", "08:00", "08:05", "08:10", "08:15", "07:50"};
    // The late case subtracts a fixed 9 for the hour and reads the minutes alone, so the entries
    // here must stay between 09:00 and 09:59.
    static const char *const lateIns[] = {"09:20", "09:35", "09:10"};
    // The factor 5 shifts the pattern between employees. Of the 13 remainders one is an absence,
    // two are late, one is a half day and one is leave; the other eight fall to the default and
    // are present.
    switch ((date.day() + int(employee) * 5) % 13) {
    case 0:
        return {"absent", nullptr, nullptr, 0.0};
    case 4:
    case 9: {
        const char *in = lateIns[(date.day() + int(employee)) % 3];
        // Skips "HH:" and reads the minutes. For employee 0 on the 4th the index is 4 % 3 = 1,
        // which picks "09:35" and gives 17 - 9 - 35 / 60, about 7.42 hours.
        const int minutes = QString::fromLatin1(in).mid(3).toInt();
        return {"late", in, "17:00", 17 - 9 - minutes / 60.0};
    }
    case 6:
        return {"half_day", "08:00", "12:30", 4.5};
    case 11:
        return {"leave", nullptr, nullptr, 0.0};
    default: {
        const char *in = earlyIns[(date.day() + int(employee)) % 6];
        // Early arrivals fall on both sides of eight, so hours and minutes are both read here.
        // "07:50" becomes 470 minutes, and (1020 - 470) / 60 gives about 9.17 hours.
        const int inMinutes = QString::fromLatin1(in).left(2).toInt() * 60 + QString::fromLatin1(in).mid(3).toInt();
        return {"present", in, "17:00", (17 * 60 - inMinutes) / 60.0};
    }
    }
}

using json = nlohmann::ordered_json;

// An English and an Arabic text kept side by side; both pointers refer to string literals, so a
// copy costs nothing and needs no ownership.
struct Named
{
    const char *en;
    const char *ar;
};

// Builds the two-language object stored as the name of units, categories, brands, accounts,
// contacts and services. Product names are put together from several Named values and build the
// same shape themselves.
json names(const Named &n)
{
    return json{{"en", n.en}, {"ar", n.ar}};
}

// The position here is the value in the Unit enum and the index into unitShortNames and the seeded
// unitIds. A new unit has to be added at the same place in all three lists, or items point at the
// wrong unit.
const Named units[] = {
    {"Piece", "حبة"}, {"Kilogram", "كيلوجرام"}, {"Litre", "لتر"},
    {"Box", "علبة"},  {"Pack", "باكيت"},        {"Carton", "كرتون"},
};
enum Unit { piece, kilogram, litre, box, pack, carton };
// "ctn" is also the text cartonUnit() searches for. If it changed here alone, the carton line of
// laterOrders() would fall back to a plain line.
const char *const unitShortNames[] = {"pc", "kg", "L", "box", "pk", "ctn"};

struct Category
{
    Named name;
    // Prefix of the stock code: the first product seeded, a dairy one, gets "DAI-1001" from this
    // and its serial number plus 1000.
    const char *sku;
};
// Kept in the order of CategoryIndex, whose values index this table for the SKU prefix and the
// name, and index categoryIds for the stored id.
const Category categories[] = {
    {{"Dairy", "ألبان"}, "DAI"},
    {{"Bakery", "مخبوزات"}, "BAK"},
    {{"Beverages", "مشروبات"}, "BEV"},
    {{"Rice and Grains", "أرز وحبوب"}, "GRN"},
    {{"Oils and Ghee", "زيوت وسمن"}, "OIL"},
    {{"Canned Food", "معلبات"}, "CAN"},
    {{"Snacks and Sweets", "وجبات خفيفة وحلويات"}, "SNK"},
    {{"Tea and Coffee", "شاي وقهوة"}, "TEA"},
    {{"Spices", "بهارات"}, "SPC"},
    {{"Cleaning", "منظفات"}, "CLN"},
    {{"Personal Care", "عناية شخصية"}, "PRC"},
    {{"Paper and Plastic", "ورقيات وبلاستيك"}, "PAP"},
};
enum CategoryIndex { dairy, bakery, beverages, grains, oils, canned, snacks, teaCoffee, spices, cleaning, care, paper };

// Items name their brands by position in this table, 0 to 23, so add new brands at the end. An
// entry put in the middle would move the later items to other brands, and would also change their
// prices, which use the position modulo 4.
const Named brands[] = {
    {"Al Waha Dairy", "ألبان الواحة"},
    {"Nakheel Farms", "مزارع النخيل"},
    {"Al Safa", "الصفا"},
    {"Golden Oven", "الفرن الذهبي"},
    {"Bustan", "بستان"},
    {"Sahara Springs", "ينابيع الصحراء"},
    {"Al Diyafa", "الضيافة"},
    {"Abu Nakhla", "أبو نخلة"},
    {"Safwa", "صفوة"},
    {"Al Bayader", "البيادر"},
    {"Maidat", "مائدة"},
    {"Najd", "نجد"},
    {"Rabiya", "رابية"},
    {"Al Hail", "الهيل"},
    {"Brilliant", "بريليانت"},
    {"Nasaa", "نصاعة"},
    {"Soft Cloud", "سحابة"},
    {"Himaya", "حماية"},
    {"Nada", "ندى"},
    {"Al Fares", "الفارس"},
    {"Baydar", "بيدر"},
    {"Hala Sweets", "حلا"},
    {"Al Reef", "الريف"},
    {"Mahd", "مهد"},
};

// A base item: its names, shelf, unit, the price of its smallest size, its sizes and the brands
// that make it.
struct Item
{
    Named name;
    // Files the products under a top category; the subcategories are seeded beside them but no
    // product is assigned to one. Dairy and bakery items also get an expiry date, and the first
    // cleaning products get scents.
    CategoryIndex category;
    Unit unit;
    // The price before tax for the first entry of sizes. seed() adds 85 % of it for each later
    // entry, going by position and not by the amount written in the size.
    double price;
    // Each size is combined with each brand to make a separate product, so three sizes and two
    // brands give six. An item with an empty list here or in brands yields no products.
    std::vector<Named> sizes;
    std::vector<int> brands;
};

// The list is built once, on the first call, and handed out by reference. Its order matters:
// products are numbered as they are walked, and barcode, SKU, cost, stock and expiry follow from
// that number, so an item inserted in the middle changes these for the products after it.
const std::vector<Item> &items()
{
    static const std::vector<Item> all = {
        {{"Fresh Milk", "حليب طازج"},
         dairy,
         litre,
         3.5,
         {{"1 L", "1 لتر"}, {"2 L", "2 لتر"}, {"200 ml", "200 مل"}},
         {0, 1, 2}},
        {{"Laban", "لبن"}, dairy, litre, 3.0, {{"1 L", "1 لتر"}, {"2 L", "2 لتر"}}, {0, 1, 2}},
        {{"Yoghurt", "زبادي"}, dairy, box, 1.5, {{"170 g", "170 جرام"}, {"1 kg", "1 كيلو"}}, {0, 1}},
        {{"Cheddar Cheese", "جبنة شيدر"}, dairy, box, 9.75, {{"200 g", "200 جرام"}, {"500 g", "500 جرام"}}, {0, 2}},
        {{"Labneh", "لبنة"}, dairy, box, 7.25, {{"400 g", "400 جرام"}, {"800 g", "800 جرام"}}, {0, 1}},
        {{"Arabic Bread", "خبز عربي"},
         bakery,
         pack,
         2.0,
         {{"5 loaves", "5 أرغفة"}, {"10 loaves", "10 أرغفة"}},
         {3, 21}},
        {{"Toast Bread", "خبز توست"},
         bakery,
         pack,
         5.5,
         {{"600 g", "600 جرام"}, {"Brown 600 g", "أسمر 600 جرام"}},
         {3}},
        {{"Croissant", "كرواسون"},
         bakery,
         piece,
         2.5,
         {{"Cheese", "بالجبنة"}, {"Zaatar", "بالزعتر"}, {"Chocolate", "بالشوكولاتة"}},
         {3}},
        {{"Orange Juice", "عصير برتقال"},
         beverages,
         litre,
         6.5,
         {{"1 L", "1 لتر"}, {"1.75 L", "1.75 لتر"}, {"200 ml", "200 مل"}},
         {0, 4}},
        {{"Mango Juice", "عصير مانجو"}, beverages, litre, 6.5, {{"1 L", "1 لتر"}, {"200 ml", "200 مل"}}, {0, 4}},
        {{"Mineral Water", "مياه معدنية"},
         beverages,
         carton,
         1.0,
         {{"330 ml", "330 مل"}, {"600 ml", "600 مل"}, {"1.5 L", "1.5 لتر"}, {"12 x 600 ml", "12 × 600 مل"}},
         {5}},
        {{"Cola", "مشروب غازي كولا"},
         beverages,
         piece,
         2.5,
         {{"330 ml can", "علبة 330 مل"}, {"2.25 L", "2.25 لتر"}},
         {5}},
        {{"Basmati Rice", "أرز بسمتي"},
         grains,
         kilogram,
         12.0,
         {{"2 kg", "2 كيلو"}, {"5 kg", "5 كيلو"}, {"10 kg", "10 كيلو"}},
         {6, 7}},
        {{"Egyptian Rice", "أرز مصري"}, grains, kilogram, 8.0, {{"1 kg", "1 كيلو"}, {"5 kg", "5 كيلو"}}, {6}},
        {{"Flour", "دقيق"},
         grains,
         kilogram,
         4.5,
         {{"1 kg", "1 كيلو"}, {"2 kg", "2 كيلو"}, {"10 kg", "10 كيلو"}},
         {10, 20}},
        {{"Lentils", "عدس"}, grains, kilogram, 6.0, {{"500 g", "500 جرام"}, {"1 kg", "1 كيلو"}}, {10, 19}},
        {{"Chickpeas", "حمص حب"}, grains, kilogram, 5.5, {{"500 g", "500 جرام"}, {"1 kg", "1 كيلو"}}, {10, 19}},
        {{"Pasta Spaghetti", "معكرونة سباغيتي"},
         grains,
         pack,
         3.25,
         {{"400 g", "400 جرام"}, {"1 kg", "1 كيلو"}},
         {10, 11}},
        {{"Sunflower Oil", "زيت دوار الشمس"},
         oils,
         litre,
         11.0,
         {{"750 ml", "750 مل"}, {"1.5 L", "1.5 لتر"}, {"2.9 L", "2.9 لتر"}},
         {8, 12}},
        {{"Corn Oil", "زيت ذرة"}, oils, litre, 13.5, {{"1.5 L", "1.5 لتر"}, {"2.9 L", "2.9 لتر"}}, {8}},
        {{"Olive Oil", "زيت زيتون"}, oils, litre, 24.0, {{"500 ml", "500 مل"}, {"1 L", "1 لتر"}}, {8, 10}},
        {{"Ghee", "سمن"}, oils, box, 18.0, {{"800 g", "800 جرام"}, {"1.6 kg", "1.6 كيلو"}}, {11, 1}},
        {{"Tuna", "تونة"}, canned, box, 6.75, {{"185 g", "185 جرام"}, {"3 x 185 g", "3 × 185 جرام"}}, {10, 13}},
        {{"Foul Medames", "فول مدمس"}, canned, box, 2.75, {{"400 g", "400 جرام"}}, {10, 11, 19}},
        {{"Tomato Paste", "معجون طماطم"}, canned, box, 1.75, {{"135 g", "135 جرام"}, {"400 g", "400 جرام"}}, {11, 10}},
        {{"Sweet Corn", "ذرة حلوة"}, canned, box, 3.5, {{"340 g", "340 جرام"}}, {10, 12}},
        {{"Potato Chips", "شيبس بطاطس"},
         snacks,
         pack,
         1.0,
         {{"Salted 23 g", "بالملح 23 جرام"}, {"Ketchup 23 g", "كاتشب 23 جرام"}, {"Family 170 g", "عائلي 170 جرام"}},
         {20}},
        {{"Dates", "تمر"},
         snacks,
         box,
         15.0,
         {{"Sukkari 1 kg", "سكري 1 كيلو"}, {"Khalas 1 kg", "خلاص 1 كيلو"}, {"Ajwa 500 g", "عجوة 500 جرام"}},
         {21, 19}},
        {{"Tahini Halva", "حلاوة طحينية"}, snacks, box, 9.5, {{"450 g", "450 جرام"}, {"900 g", "900 جرام"}}, {21}},
        {{"Chocolate Bar", "لوح شوكولاتة"},
         snacks,
         piece,
         2.0,
         {{"Milk", "بالحليب"}, {"Hazelnut", "بالبندق"}},
         {21, 3}},
        {{"Black Tea", "شاي أسود"},
         teaCoffee,
         box,
         8.0,
         {{"100 bags", "100 كيس"}, {"Loose 400 g", "سائب 400 جرام"}},
         {12, 10}},
        {{"Arabic Coffee", "قهوة عربية"},
         teaCoffee,
         pack,
         22.0,
         {{"250 g", "250 جرام"}, {"500 g", "500 جرام"}},
         {14, 19}},
        {{"Instant Coffee", "قهوة سريعة التحضير"},
         teaCoffee,
         box,
         19.0,
         {{"100 g", "100 جرام"}, {"200 g", "200 جرام"}},
         {10}},
        {{"Cardamom", "هيل"}, spices, pack, 14.0, {{"100 g", "100 جرام"}, {"250 g", "250 جرام"}}, {19}},
        {{"Saffron", "زعفران"}, spices, box, 25.0, {{"1 g", "1 جرام"}, {"2 g", "2 جرام"}}, {19}},
        {{"Kabsa Spices", "بهارات كبسة"}, spices, pack, 4.5, {{"100 g", "100 جرام"}, {"250 g", "250 جرام"}}, {19, 10}},
        {{"Laundry Powder", "مسحوق غسيل"},
         cleaning,
         box,
         15.5,
         {{"1.5 kg", "1.5 كيلو"}, {"3 kg", "3 كيلو"}, {"6 kg", "6 كيلو"}},
         {14}},
        {{"Dishwashing Liquid", "سائل جلي"}, cleaning, litre, 6.0, {{"500 ml", "500 مل"}, {"1 L", "1 لتر"}}, {15, 14}},
        {{"Bleach", "مبيض"}, cleaning, litre, 5.25, {{"950 ml", "950 مل"}, {"3.78 L", "3.78 لتر"}}, {15}},
        {{"Floor Cleaner", "منظف أرضيات"},
         cleaning,
         litre,
         8.75,
         {{"900 ml", "900 مل"}, {"1.8 L", "1.8 لتر"}},
         {17, 15}},
        {{"Hand Soap", "صابون يدين"},
         care,
         piece,
         4.0,
         {{"Bar 120 g", "قالب 120 جرام"}, {"Liquid 500 ml", "سائل 500 مل"}},
         {18, 17}},
        {{"Shampoo", "شامبو"}, care, piece, 13.0, {{"400 ml", "400 مل"}, {"700 ml", "700 مل"}}, {18}},
        {{"Toothpaste", "معجون أسنان"},
         care,
         piece,
         7.5,
         {{"100 ml", "100 مل"}, {"Family 150 ml", "عائلي 150 مل"}},
         {17}},
        {{"Facial Tissues", "مناديل وجه"},
         paper,
         box,
         3.5,
         {{"150 sheets", "150 منديل"}, {"5 x 150 sheets", "5 × 150 منديل"}},
         {16}},
        {{"Toilet Rolls", "ورق تواليت"}, paper, pack, 12.0, {{"10 rolls", "10 لفات"}, {"20 rolls", "20 لفة"}}, {16}},
        {{"Kitchen Towels", "مناشف مطبخ"}, paper, pack, 9.0, {{"2 rolls", "2 لفة"}, {"6 rolls", "6 لفات"}}, {16}},
        {{"Garbage Bags", "أكياس نفايات"},
         paper,
         pack,
         6.5,
         {{"30 bags", "30 كيس"}, {"Large 20 bags", "كبير 20 كيس"}},
         {16, 14}},
        {{"Aluminium Foil", "ورق ألمنيوم"}, paper, piece, 8.0, {{"25 m", "25 متر"}, {"75 m", "75 متر"}}, {16}},
        {{"Eggs", "بيض"}, dairy, carton, 11.0, {{"15 pcs", "15 حبة"}, {"30 pcs", "30 حبة"}}, {22, 1}},
        {{"Butter", "زبدة"}, dairy, box, 8.5, {{"200 g", "200 جرام"}, {"400 g", "400 جرام"}}, {0, 2}},
        {{"Cooking Cream", "قشطة طبخ"}, dairy, box, 4.25, {{"200 ml", "200 مل"}, {"500 ml", "500 مل"}}, {0, 1, 2}},
        {{"White Sugar", "سكر أبيض"},
         grains,
         kilogram,
         4.0,
         {{"1 kg", "1 كيلو"}, {"2 kg", "2 كيلو"}, {"10 kg", "10 كيلو"}},
         {10, 11, 20}},
        {{"Table Salt", "ملح طعام"},
         spices,
         pack,
         1.5,
         {{"700 g", "700 جرام"}, {"Iodised 1 kg", "مدعم باليود 1 كيلو"}},
         {10, 19}},
        {{"Sidr Honey", "عسل سدر"},
         snacks,
         box,
         45.0,
         {{"250 g", "250 جرام"}, {"500 g", "500 جرام"}, {"1 kg", "1 كيلو"}},
         {13, 20}},
        {{"Apricot Jam", "مربى مشمش"}, snacks, box, 7.0, {{"400 g", "400 جرام"}, {"800 g", "800 جرام"}}, {4, 10}},
        {{"Tea Biscuits", "بسكويت شاي"},
         snacks,
         pack,
         2.5,
         {{"Single", "حبة"}, {"12 pack", "12 حبة"}, {"Family box", "علبة عائلية"}},
         {3, 21}},
        {{"Sponge Cake", "كيك إسفنجي"},
         bakery,
         piece,
         1.5,
         {{"Vanilla", "فانيلا"}, {"Chocolate", "شوكولاتة"}, {"Strawberry", "فراولة"}},
         {3, 21}},
        {{"Ketchup", "كاتشب"}, canned, piece, 5.0, {{"340 g", "340 جرام"}, {"800 g", "800 جرام"}}, {10, 11}},
        {{"Mayonnaise", "مايونيز"}, canned, box, 7.5, {{"473 ml", "473 مل"}, {"946 ml", "946 مل"}}, {10, 8}},
        {{"Frozen Chicken", "دجاج مجمد"},
         canned,
         piece,
         14.0,
         {{"1000 g", "1000 جرام"}, {"1200 g", "1200 جرام"}},
         {22}},
        {{"Chicken Franks", "نقانق دجاج"}, canned, pack, 6.0, {{"340 g", "340 جرام"}}, {22, 10}},
        {{"Mixed Vegetables", "خضار مشكلة"},
         canned,
         pack,
         5.0,
         {{"400 g", "400 جرام"}, {"900 g", "900 جرام"}},
         {10, 22}},
        {{"Green Tea", "شاي أخضر"}, teaCoffee, box, 9.0, {{"25 bags", "25 كيس"}, {"100 bags", "100 كيس"}}, {12, 13}},
        {{"Baby Diapers", "حفاضات أطفال"},
         care,
         pack,
         38.0,
         {{"Size 3", "مقاس 3"}, {"Size 4", "مقاس 4"}, {"Size 5", "مقاس 5"}},
         {23}},
        {{"Wet Wipes", "مناديل مبللة"},
         care,
         pack,
         6.0,
         {{"64 wipes", "64 منديل"}, {"3 x 64 wipes", "3 × 64 منديل"}},
         {23, 16}},
        {{"Dish Sponges", "إسفنج جلي"}, cleaning, pack, 3.5, {{"3 pcs", "3 حبات"}, {"10 pcs", "10 حبات"}}, {15, 14}},
    };
    return all;
}

// A check digit makes a barcode a scanner accepts.
std::string ean13(qint64 serial)
{
    // Adding 1000000000 and dropping the leading 1 pads the serial to nine digits, which makes
    // twelve with the prefix. This holds for serials from 0 to 999999999; at 1000000000 the digits
    // would start again at zero and repeat a code.
    std::string digits = "628" + std::to_string(1000000000 + serial).substr(1);
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The final % 10 turns a 10 into 0 when the sum already ends in 0. For serial 1 the digits are
    // 628000000001, the weighted sum is 6 + 6 + 8 + 3 = 23, and the check digit is 7.
    return digits + char('0' + (10 - sum % 10) % 10);
}

double roundTo(double value, double step)
{
    return std::round(value / step) * step;
}

struct Account
{
    // Code by which the postings find the account through Month::account(). The methods of Month
    // spell these codes out, so renumbering an account here means changing them there too.
    const char *code;
    Named name;
    // One of "asset", "liability", "equity", "revenue" or "expense". seed() derives the nature
    // from it: debit for asset and expense, credit for the others.
    const char *type;
    // The code of its parent; empty for a top account.
    const char *parent;
    // The role the account holds for the postings the application makes; empty for none.
    const char *defaultFor;
    // Stored as current_balance with an opening_balance of 0. It is a fixed figure and is not
    // computed from the vouchers that Month books.
    double balance;
};

// A parent must stand above its children, because seed() looks up the parent's id among the
// accounts already stored. A child placed first would get 0 as its parent_id, since the lookup
// returns 0 for an unknown code.
const Account chart[] = {
    {"1000", {"Assets", "الأصول"}, "asset", "", "", 0},
    {"1100", {"Current Assets", "الأصول المتداولة"}, "asset", "1000", "", 0},
    {"1110", {"Cash", "الصندوق"}, "asset", "1100", "main_cash", 18450.75},
    {"1115", {"Petty Cash", "صندوق المصروفات النثرية"}, "asset", "1100", "petty_cash", 850},
    {"1120", {"Bank", "البنك"}, "asset", "1100", "bank", 96200},
    {"1125", {"Bank Transfers", "التحويلات البنكية"}, "asset", "1100", "main_bank", 12400},
    {"1130", {"Accounts Receivable", "الذمم المدينة"}, "asset", "1100", "accounts_receivable", 7325.5},
    {"1140", {"Inventory", "المخزون"}, "asset", "1100", "inventory", 154870},
    {"1150", {"VAT Receivable", "ضريبة القيمة المضافة المدفوعة"}, "asset", "1100", "input_tax", 2310.4},
    {"1200", {"Fixed Assets", "الأصول الثابتة"}, "asset", "1000", "", 0},
    {"1210", {"Shop Equipment", "معدات المحل"}, "asset", "1200", "", 42000},
    {"1220", {"Furniture and Shelving", "الأثاث والأرفف"}, "asset", "1200", "", 18500},
    {"1230", {"Delivery Van", "سيارة التوصيل"}, "asset", "1200", "", 65000},
    {"2000", {"Liabilities", "الخصوم"}, "liability", "", "", 0},
    {"2100", {"Accounts Payable", "الذمم الدائنة"}, "liability", "2000", "accounts_payable", 31240},
    {"2200", {"VAT Payable", "ضريبة القيمة المضافة المستحقة"}, "liability", "2000", "output_tax", 5120.9},
    {"2300", {"Salaries Payable", "رواتب مستحقة"}, "liability", "2000", "salaries_payable", 9500},
    {"3000", {"Equity", "حقوق الملكية"}, "equity", "", "", 0},
    {"3100", {"Owner's Capital", "رأس مال المالك"}, "equity", "3000", "capital", 300000},
    {"3200", {"Retained Earnings", "الأرباح المحتجزة"}, "equity", "3000", "retained_earnings", 0},
    {"3300", {"Owner's Drawings", "مسحوبات المالك"}, "equity", "3000", "", 0},
    {"4000", {"Income", "الإيرادات"}, "revenue", "", "", 0},
    {"4100", {"Sales", "المبيعات"}, "revenue", "4000", "sales_revenue", 412650},
    {"4200", {"Sales Returns", "مردودات المبيعات"}, "revenue", "4000", "sales_return", 3870},
    {"4300", {"Sales Discounts", "خصومات المبيعات"}, "revenue", "4000", "sales_discount", 1240},
    {"4400", {"Other Income", "إيرادات أخرى"}, "revenue", "4000", "", 860},
    {"5000", {"Expenses", "المصروفات"}, "expense", "", "", 0},
    {"5100", {"Cost of Goods Sold", "تكلفة البضاعة المباعة"}, "expense", "5000", "cogs", 298400},
    {"5200", {"Rent", "الإيجار"}, "expense", "5000", "", 36000},
    {"5300", {"Salaries and Wages", "الرواتب والأجور"}, "expense", "5000", "salaries", 57000},
    {"5400", {"Electricity and Water", "الكهرباء والمياه"}, "expense", "5000", "", 8420},
    {"5500", {"Transport and Delivery", "النقل والتوصيل"}, "expense", "5000", "", 4310},
    {"5600", {"Bank Charges", "رسوم بنكية"}, "expense", "5000", "", 615},
    {"5700", {"Shop Supplies", "مستلزمات المحل"}, "expense", "5000", "", 1980},
};

// Serves customers, suppliers and employees alike; seed() adds the contact type, and the city
// becomes the contact's address.
struct Person
{
    Named name;
    const char *city;
};

// Inside Month the name customers means its list of contact ids, which hides this table; seed()
// uses the table itself. Month picks customers by position, mostly modulo the count, but
// subscriptions() reads positions 0, 3 and 6 directly, so at least seven must remain.
const Person customers[] = {
    {{"Ahmed Al-Harbi", "أحمد الحربي"}, "Riyadh"},
    {{"Fatimah Al-Qahtani", "فاطمة القحطاني"}, "Riyadh"},
    {{"Mohammed Al-Otaibi", "محمد العتيبي"}, "Riyadh"},
    {{"Noura Al-Shehri", "نورة الشهري"}, "Riyadh"},
    {{"Khalid Al-Dosari", "خالد الدوسري"}, "Riyadh"},
    {{"Sara Al-Ghamdi", "سارة الغامدي"}, "Jeddah"},
    {{"Abdullah Al-Zahrani", "عبدالله الزهراني"}, "Jeddah"},
    {{"Reem Al-Mutairi", "ريم المطيري"}, "Riyadh"},
    {{"Omar Al-Shammari", "عمر الشمري"}, "Hail"},
    {{"Huda Al-Anazi", "هدى العنزي"}, "Riyadh"},
    {{"Yousef Al-Malki", "يوسف المالكي"}, "Makkah"},
    {{"Maha Al-Subaie", "مها السبيعي"}, "Riyadh"},
    {{"Faisal Al-Juhani", "فيصل الجهني"}, "Madinah"},
    {{"Lama Al-Rashid", "لمى الراشد"}, "Riyadh"},
    {{"Saad Al-Qurashi", "سعد القرشي"}, "Taif"},
    {{"Amal Al-Harthi", "أمل الحارثي"}, "Riyadh"},
    {{"Turki Al-Enezi", "تركي العنزي"}, "Riyadh"},
    {{"Hessa Al-Dossary", "حصة الدوسري"}, "Dammam"},
    {{"Nasser Al-Yami", "ناصر اليامي"}, "Najran"},
    {{"Mashael Al-Sudairi", "مشاعل السديري"}, "Riyadh"},
    {{"Bandar Al-Saud", "بندر السعود"}, "Riyadh"},
    {{"Asma Al-Balawi", "أسماء البلوي"}, "Tabuk"},
    {{"Majed Al-Omari", "ماجد العمري"}, "Abha"},
    {{"Dana Al-Ahmadi", "دانة الأحمدي"}, "Riyadh"},
    {{"Walk-in Customer", "عميل نقدي"}, "Riyadh"},
};

// Position matters here as well: purchases() goes through the first six in turn, and
// directInvoices() takes the one at index 4 for cleaning goods and the one at index 5 for paper
// goods.
const Person suppliers[] = {
    {{"Al Marai Distribution", "توزيع المراعي"}, "Riyadh"},
    {{"Gulf Foods Trading", "الخليج لتجارة المواد الغذائية"}, "Dammam"},
    {{"Najd Wholesale", "نجد للجملة"}, "Riyadh"},
    {{"Red Sea Importers", "البحر الأحمر للاستيراد"}, "Jeddah"},
    {{"Al Jazeera Cleaning Supplies", "الجزيرة لمواد التنظيف"}, "Riyadh"},
    {{"Hijaz Paper Products", "الحجاز للمنتجات الورقية"}, "Jeddah"},
    {{"Eastern Spice House", "بيت البهارات الشرقية"}, "Khobar"},
    {{"Qassim Dates Company", "شركة تمور القصيم"}, "Buraydah"},
};

// pay() matches these by position with its own list of four salaries, so a new employee needs a
// salary there or the loop would read past the end of that array.
const Person employees[] = {
    {{"Yasser Al-Amri", "ياسر العمري"}, "Riyadh"},
    {{"Hani Al-Qarni", "هاني القرني"}, "Riyadh"},
    {{"Rashid Khan", "راشد خان"}, "Riyadh"},
    {{"Mona Al-Harbi", "منى الحربي"}, "Riyadh"},
};

struct Subcategory
{
    // Index of the top category in the categories table. seed() turns it into a stored id, so the
    // top categories have to be inserted before these.
    CategoryIndex parent;
    Named name;
};
const Subcategory subcategories[] = {
    {dairy, {"Milk and Laban", "حليب ولبن"}},
    {dairy, {"Cheese", "أجبان"}},
    {bakery, {"Bread", "خبز"}},
    {bakery, {"Pastries", "معجنات"}},
    {beverages, {"Juices", "عصائر"}},
    {beverages, {"Water", "مياه"}},
    {grains, {"Rice", "أرز"}},
    {grains, {"Flour", "دقيق"}},
    {cleaning, {"Laundry", "غسيل"}},
    {cleaning, {"Dishwashing", "جلي"}},
    {care, {"Baby Care", "عناية بالطفل"}},
    {snacks, {"Chocolate", "شوكولاتة"}},
};

// Writes the current UTC time in the change log's text form. seed() takes it once and puts the
// same text into its records, and spreadOverTheMonth() replaces it at the end.
QString stamp()
{
    return ChangeLog::timeText(QDateTime::currentDateTimeUtc());
}

// Date without a time, as yyyy-MM-dd, used for voucher, invoice and attendance dates. Order dates
// and change times carry a time as well and use moment().
std::string day(const QDate &d)
{
    return d.toString(Qt::ISODate).toStdString();
}

std::string moment(const QDateTime &t)
{
    return ChangeLog::timeText(t).toStdString();
}

// Pads to six digits, so numbered("PO-", 7) is "PO-000007". A longer number is written in full and
// not cut.
std::string numbered(const char *prefix, qint64 n)
{
    return prefix + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')).toStdString();
}

// Rounds to two decimals, halves away from zero, so a negative balance rounds like a positive one.
// Sums go through it before they are stored or compared, because repeated addition of doubles
// leaves small remainders.
double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The documents of the shop's last month: sales with their receipt vouchers, purchases from
// order to payment, returns, a stock take, the staff's pay and attendance, and the shop's
// subscriptions, over the records seeded before them.
struct Month
{
    // Held by reference: the tenant's store must outlive the Month, and each insert is visible at
    // once to the methods that read records back.
    PushStore &store;
    // Common change time for the records written here. It also marks them for
    // spreadOverTheMonth(), which leaves out records without an updated_at.
    std::string at;
    // Taken once, in UTC, and used for the dates of all methods, so a run that crosses midnight
    // still produces one consistent month.
    QDateTime now;
    // A copy of the products taken after goods, scents and services are stored. Services are in it
    // too, so each entry must have the id, name, quantity, selling_price and purchase_price that
    // the methods read with at().
    std::vector<json> products;
    // Contact ids in the order of the table of the same name, as are suppliers; team follows the
    // employees table. seed() cuts all three out of one list.
    std::vector<qint64> customers;
    std::vector<qint64> suppliers;
    std::vector<qint64> team;
    // Account code to stored id, filled while the chart is seeded.
    QHash<QString, qint64> accounts;
    // Number of the last voucher, shared by all voucher types, so the digits do not repeat under
    // different prefixes. The opening entry is JV-000001, the rent and electricity payments are
    // PV-000002 and PV-000003, and the bank deposit is JV-000004.
    qint64 vouchers = 0;
    // What each customer's sales left unpaid.
    QHash<qint64, double> owedBy;

    // A code missing from the chart gives 0 without any error, so a mistyped code would book to an
    // account id that was not looked up.
    qint64 account(const char *code) const { return accounts.value(QString::fromLatin1(code)); }
    // Wraps round at the end of the list, so callers can pass large computed numbers. The list
    // must not be empty, since the modulo would then divide by zero.
    json product(std::size_t n) const { return products[n % products.size()]; }

    // Books the simple case of one debit and one credit of the same amount, which balances by
    // construction. Entries with more lines, or with a text on each line, go to voucherOf()
    // directly.
    qint64 voucher(const char *type, const QDate &date, const std::string &description, double amount, qint64 debit,
                   qint64 credit, const json &contact)
    {
        json lines = json::array({json{{"account_id", debit}, {"debit", amount}, {"credit", 0.0}},
                                  json{{"account_id", credit}, {"debit", 0.0}, {"credit", amount}}});
        return voucherOf(type, date, description, amount, std::move(lines), contact);
    }

    // Stores an approved voucher and returns its id, which supplierPayment() writes into the
    // payment. The lines are taken as given, so the caller has to make their debits and credits
    // equal the amount. A voucher without a customer or supplier passes a null contact.
    qint64 voucherOf(const char *type, const QDate &date, const std::string &description, double amount, json lines,
                     const json &contact)
    {
        json v = {{"voucher_no", numbered((std::string(type) + "-").c_str(), ++vouchers)},
                  {"type", type},
                  {"status", "approved"},
                  {"voucher_date", day(date)},
                  {"description", description},
                  {"amount", amount},
                  {"contact_id", contact},
                  {"voucher_items", std::move(lines)},
                  {"updated_at", at}};
        const qint64 id = store.insert(u"vouchers"_qs, std::move(v));
        return id;
    }

    void sales()
    {
        // Runs from the oldest day to yesterday, so orders are stored day by day in date order.
        // Today is left to todayAndRecentReturns(), which can keep its times before the present
        // moment.
        for (int d = 30; d >= 1; --d) {
            const QDateTime opening = now.addDays(-d);
            // Gives three to six sales a day: day 30 has 3 + 210 % 4 = 5, and day 1 has 3 + 7 % 4
            // = 6.
            const int count = 3 + (d * 7) % 4;
            // Sales fall at 09:00, 12:19, 15:38 and 18:57, then the hour wraps and the fifth is at
            // 09:16 and the sixth at 12:35. Within a day the order of ids is therefore not the
            // order of times.
            for (int n = 0; n < count; ++n)
                saleAt(QDateTime(opening.date(), QTime(9 + (n * 3) % 12, (n * 19) % 60), Qt::UTC),
                       std::size_t(d * 31 + n * 17));
        }
    }

    // `count` lines of a sale with 15 % tax: line l sells product first + l × step, 1 to
    // `mostUnits` units picked by the seed; the sale's total and tax grow by each line's.
    json saleLines(std::size_t count, std::size_t seed, std::size_t first, std::size_t step, std::size_t mostUnits,
                   double &total, double &tax) const
    {
        json lines = json::array();
        for (std::size_t l = 0; l < count; ++l) {
            // The step spreads the lines over the catalogue, so a sale does not consist of
            // neighbouring sizes of one item.
            const json p = product(first + l * step);
            const double quantity = double(1 + (seed + l) % mostUnits);
            const double price = p.at("selling_price").get<double>();
            // Tax is rounded for each line, so the order's tax equals the sum of the taxes shown
            // on its lines. A price of 3.50 and a quantity of 2 give 1.05 tax and add 8.05 to the
            // total.
            const double lineTax = cents(price * quantity * 0.15);
            // Both sums are added to and not reset, so callers start them at zero.
            total += price * quantity + lineTax;
            tax += lineTax;
            // The line keeps its own copy of name, price and cost. salesReturnOf() later reads the
            // price and cost from here and not from the product.
            lines.push_back({{"product_id", p.at("id")},
                             {"product_name", p.at("name").at("en")},
                             {"quantity", quantity},
                             {"price", price},
                             {"purchase_price", p.at("purchase_price")},
                             {"total_tax", lineTax},
                             {"total_discount", 0.0}});
        }
        return lines;
    }

    // A sale at the till, its lines and its voucher, picked by the seed.
    void saleAt(const QDateTime &time, std::size_t seed)
    {
        double total = 0;
        double tax = 0;
        // One seed decides the whole sale. Seed 964 gives 1 + 964 % 3 = 2 lines, cash as the
        // method since 964 % 3 is not 0, and an account customer since 964 % 4 is 0: the one at
        // index 964 % 25 = 14.
        json lines = saleLines(1 + seed % 3, seed, seed * 7, 13, 3, total, tax);
        const bool card = seed % 3 == 0;
        // Every fourth seed names a customer; the others store a null. Readers of the order check
        // for an object before they take the id, as salesReturnOf() does.
        const json customer = seed % 4 == 0 ? json{{"id", customers[seed % customers.size()]}} : json();
        // A regular customer buys on her account and settles it later.
        const double paid = customer.is_object() ? 0.0 : cents(total);
        // The order goes in first because the voucher's description needs its id.
        const qint64 order = store.insert(u"order"_qs, {{"order_amount", cents(total)},
                                                        {"order_tax", cents(tax)},
                                                        {"discount", 0.0},
                                                        {"order_status", "completed"},
                                                        {"payment_method", card ? "card" : "cash"},
                                                        {"paid_amount", paid},
                                                        {"source", "pos"},
                                                        {"customer", customer},
                                                        {"order_date", moment(time)},
                                                        {"order_details", std::move(lines)},
                                                        {"updated_at", at}});
        // Passes the rounded total, so the voucher agrees with the order_amount stored above. The
        // money account gets a line only if something was paid, so it has no effect for a sale on
        // account.
        sale(time.date(), order, cents(total), paid, account(card ? "1120" : "1110"),
             customer.is_object() ? customer.at("id") : json());
    }

    // The sales of today so far, spread between the local midnight and now, and returns a
    // customer brought back on a few of the last days, each dated at the midnight of its day as
    // a picked date is: the dashboard's figures for today and its week have something to show.
    void todayAndRecentReturns()
    {
        // The day is the local one, not the UTC day, since the shop's today begins at local
        // midnight. startOfDay() also copes with time zones where a clock change skips midnight.
        const QDateTime local = now.toLocalTime();
        const QDateTime midnight = local.date().startOfDay();
        const qint64 since = midnight.msecsTo(local);
        const int count = 5;
        // Dividing by count + 1 keeps the last sale short of the present. At noon the five sales
        // fall at 02:00, 04:00, 06:00, 08:00 and 10:00 local time; right at midnight they all fall
        // together on midnight.
        for (int n = 1; n <= count; ++n)
            saleAt(midnight.addMSecs(since * n / (count + 1)).toUTC(), std::size_t(977 + n * 29));
        // Read after the new sales are stored and before onlineOrders() runs, so an online order
        // still to be handled cannot be picked for a return.
        const std::vector<json> orders = store.records(u"order"_qs);
        // The counter is raised before use, so these returns start at SR-000004. The numbers 1 to
        // 3 are left for returns(), which runs later.
        int number = 3;
        for (int daysAgo : {1, 3, 6}) {
            const QDate dayOf = local.date().addDays(-daysAgo);
            for (const json &order : orders) {
                // The stored text is parsed and turned into local time before its day is compared.
                // A sale late in the UTC evening can belong to the next local day, and comparing
                // the text would file it under the wrong one.
                const QDateTime made = QDateTime::fromString(
                    QString::fromStdString(order.at("order_date").get<std::string>()), Qt::ISODateWithMs);
                if (made.toLocalTime().date() != dayOf)
                    continue;
                // The first order found on that day is returned and the search stops, so a day
                // gives at most one return. A day without orders gives none and uses up no number.
                salesReturnOf(order, ++number, moment(dayOf.startOfDay()));
                break;
            }
        }
    }

    // The voucher of a sale at the till, with the lines the till books: what was paid on the money
    // account and what is left on the receivables, against the sales; under the type of a sale
    // ("POS_RV"), which both statements read as owed, where a receipt's ("RV") reads as paid. A
    // customer's statement on the device reads that receivables line as what she owes.
    void sale(const QDate &date, qint64 order, double total, double paid, qint64 money, const json &customer)
    {
        const std::string text = "POS Sale #" + std::to_string(order);
        json lines = json::array();
        // Lines of zero are left out. A sale paid in full books money against sales, one on
        // account books receivables against sales, and one paid in part would have all three
        // lines.
        if (paid > 0)
            lines.push_back({{"account_id", money}, {"debit", paid}, {"credit", 0.0}, {"description", text}});
        // Rounded before the test below, so a tiny remainder of the subtraction does not produce a
        // receivables line for a paid sale.
        const double owed = cents(total - paid);
        if (owed > 0)
            lines.push_back({{"account_id", account("1130")},
                             {"debit", owed},
                             {"credit", 0.0},
                             {"description", text + " - Receivable"}});
        // Credits the whole total, which equals the paid and owed debits together, so the voucher
        // balances however the payment was split.
        lines.push_back({{"account_id", account("4100")}, {"debit", 0.0}, {"credit", total}, {"description", text}});
        voucherOf("POS_RV", date, text, total, std::move(lines), customer);
        // Anonymous sales pass a null and leave owedBy alone. This sum is what customerBalances()
        // later writes to the cards.
        if (customer.is_number_integer())
            owedBy[customer.get<qint64>()] += owed;
    }

    // Older sales on account, from five weeks to four months back, each settled in part a week
    // later or not at all: the aging report has what customers owe in every bucket.
    void creditSales()
    {
        for (int n = 0; n < 12; ++n) {
            // Steps of eight days from 35 to 123 days back, all older than the oldest sale of
            // sales(), which is 30 days back.
            const int daysBack = 35 + n * 8;
            const QDateTime time = QDateTime(now.date().addDays(-daysBack), QTime(11 + n % 6, (n * 23) % 60), Qt::UTC);
            // Steps of five through 25 customers reach just the positions 1, 6, 11, 16 and 21
            // before they repeat, so each of these five collects two or three old sales.
            const qint64 customer = customers[std::size_t(n * 5 + 1) % customers.size()];
            double total = 0;
            double tax = 0;
            json lines = saleLines(2, std::size_t(n) + 1, std::size_t(n) * 13 + 3, 7, 4, total, tax);
            const qint64 order = store.insert(u"order"_qs, {{"order_amount", cents(total)},
                                                            {"order_tax", cents(tax)},
                                                            {"discount", 0.0},
                                                            {"order_status", "completed"},
                                                            {"payment_method", "cash"},
                                                            {"paid_amount", 0.0},
                                                            {"source", "pos"},
                                                            {"customer", json{{"id", customer}}},
                                                            {"order_date", moment(time)},
                                                            {"order_details", std::move(lines)},
                                                            {"updated_at", at}});
            // With nothing paid, the voucher consists of the receivables line and the sales line;
            // the cash account passed here is not used.
            sale(time.date(), order, cents(total), 0.0, account("1110"), json(customer));
            // Two in three pay part of it in cash a week on.
            if (n % 3 == 2)
                continue;
            // For n = 0, 3, 6 and 9 the part is 40 %, for n = 1, 4, 7 and 10 it is 25 %. On a
            // total of 80.00 that leaves 48.00 or 60.00 open.
            const double part = cents(total * (n % 3 == 0 ? 0.4 : 0.25));
            voucher("RV", time.date().addDays(7), "Part payment of POS Sale #" + std::to_string(order), part,
                    account("1110"), account("1130"), json(customer));
            // Must match the receipt just booked, since the card's balance comes from this sum and
            // not from reading the vouchers again. The receipt is dated at least 28 days back, so
            // none lies in the future.
            owedBy[customer] -= part;
        }
    }

    // Each customer's card shows what her sales left on her account.
    void customerBalances()
    {
        // Has to run after sales(), creditSales() and todayAndRecentReturns(), which all change
        // owedBy. A sale on account added after this loop would be missing from the card.
        for (const qint64 id : customers) {
            json contact = store.record(u"contact"_qs, id).value();
            // Replaces the 0 the contact was created with. A customer without sales on account is
            // not in the hash and gets 0 again.
            contact["balance"] = cents(owedBy.value(id));
            store.insertAt(u"contact"_qs, id, std::move(contact));
        }
    }

    // Orders the online store took that the shop still has to handle, each for a customer:
    // the order list's status changes have something to act on from the first sync.
    void onlineOrders()
    {
        const char *statuses[] = {"pending", "confirmed", "pending", "confirmed", "pending", "pending"};
        for (int n = 0; n < 6; ++n) {
            // Seeds 101, 138, 175 and so on: an odd seed gives two lines and an even one gives
            // one, each of one or two units.
            const std::size_t seed = std::size_t(101 + n * 37);
            // Orders lie 1, 8, 15, 22, 29 and 36 hours back, so they cover today and the day or
            // two before.
            const QDateTime time = now.addSecs(-3600 * (1 + n * 7));
            // Decides payment method, paid amount and receipt together, so a confirmed order is
            // stored as paid and has a voucher, while a pending one has neither a payment nor a
            // voucher.
            const bool confirmed = std::string(statuses[n]) == "confirmed";
            double total = 0;
            double tax = 0;
            json lines = saleLines(1 + seed % 2, seed, seed * 5, 11, 2, total, tax);
            // The six orders go to six different customers, at positions 1, 14, 2, 15, 3 and 16.
            // owedBy is not touched, so their cards are unaffected.
            const qint64 customer = customers[(seed + std::size_t(n)) % customers.size()];
            // A confirmed order was paid by card online; a pending one is paid on delivery.
            store.insert(u"order"_qs, {{"order_amount", cents(total)},
                                       {"order_tax", cents(tax)},
                                       {"discount", 0.0},
                                       {"order_status", statuses[n]},
                                       {"payment_method", confirmed ? "card" : "cash"},
                                       {"paid_amount", confirmed ? cents(total) : 0.0},
                                       {"source", "online_store"},
                                       {"customer", json{{"id", customer}}},
                                       {"order_date", moment(time)},
                                       {"order_details", std::move(lines)},
                                       {"updated_at", at}});
            // The card payment taken online has its receipt. Paid in full as it was ordered, it
            // leaves nothing on the customer's account, so it names none.
            if (confirmed)
                voucher("RV", time.date(), "Online order of " + moment(time), cents(total), account("1120"),
                        account("4100"), json());
        }
    }

    void purchases()
    {
        // The number of the order decides how far it gets: 0 to 3 are received and invoiced, 4 is
        // received but not invoiced, and 5 stays a draft. Each later document is written only
        // after the checks below have let the order through.
        for (int n = 0; n < 6; ++n) {
            // Orders are placed every fourth day, from 28 to 8 days back, so the dates derived for
            // receipt, invoice and payment also lie in the past.
            const QDate ordered = now.date().addDays(-28 + n * 4);
            const qint64 supplier = suppliers[std::size_t(n) % suppliers.size()];
            json items = json::array();
            json received = json::array();
            json invoiced = json::array();
            double total = 0;
            for (std::size_t l = 0; l < 3; ++l) {
                // The wide step takes the three lines from distant parts of the catalogue.
                // Quantities are 12, 24 and 36.
                const json p = product(std::size_t(n) * 11 + l * 29);
                const double quantity = double(12 * (1 + l));
                const double cost = p.at("purchase_price").get<double>();
                // Rounded for each line, so the order total is the sum of the totals printed on
                // its lines. A quantity of 12 at a cost of 2.40 gives 28.80 and, with tax, 33.12.
                const double lineTotal = cents(quantity * cost * 1.15);
                total += lineTotal;
                // The received and invoiced quantities follow the same limits on n as the status,
                // the receipt note and the invoice below. Change them together, or the order's
                // lines will contradict its documents.
                items.push_back({{"product_id", p.at("id")},
                                 {"quantity", quantity},
                                 {"unit_price", cost},
                                 {"tax", cents(quantity * cost * 0.15)},
                                 {"discount", 0.0},
                                 {"total", lineTotal},
                                 {"received_quantity", n < 5 ? quantity : 0.0},
                                 {"qty_invoiced", n < 4 ? quantity : 0.0},
                                 {"version", 1}});
                // Receipt and invoice lines are collected even for orders that will not use them;
                // the early continues below simply drop them.
                received.push_back({{"product_id", p.at("id")},
                                    {"quantity_received", quantity},
                                    {"quantity_rejected", 0.0},
                                    {"batch_number", std::string("B").append(std::to_string(2400 + n * 10 + int(l)))},
                                    {"expiry_date", day(ordered.addMonths(9))},
                                    {"version", 1}});
                invoiced.push_back({{"product_id", p.at("id")},
                                    {"quantity", quantity},
                                    {"unit_price", cost},
                                    {"tax_rate", 15},
                                    {"discount", 0.0},
                                    {"total", lineTotal},
                                    {"version", 1}});
            }
            // The order with n = 4 is "approved" although its goods are in: it has a receipt note
            // and full received quantities, and waits for its invoice.
            const std::string status = n < 4 ? "received" : n < 5 ? "approved" : "draft";
            // The id is needed by both the receipt note and the invoice, which point back to the
            // order.
            const qint64 order = store.insert(u"purchase/order"_qs, {{"po_number", numbered("PO-", n + 1)},
                                                                     {"supplier_id", supplier},
                                                                     {"status", status},
                                                                     {"invoice_status", n < 4 ? "invoiced" : "no"},
                                                                     {"date", day(ordered)},
                                                                     {"notes", "طلب توريد أسبوعي"},
                                                                     {"total", cents(total)},
                                                                     {"items", std::move(items)},
                                                                     {"version", 1},
                                                                     {"updated_at", at}});
            if (n >= 5)
                continue;
            const qint64 note = store.insert(u"purchase/grn"_qs, {{"grn_number", numbered("GRN-", n + 1)},
                                                                  {"purchase_order_id", order},
                                                                  {"supplier_id", supplier},
                                                                  {"received_date", day(ordered.addDays(2))},
                                                                  {"status", "confirmed"},
                                                                  {"notes", "استلام كامل"},
                                                                  {"items", std::move(received)},
                                                                  {"version", 1},
                                                                  {"updated_at", at}});
            if (n >= 4)
                continue;
            // The net amount is derived from the total, and the tax is what remains, so the two
            // add up to the total to the cent. A total of 115.00 splits into 100.00 and 15.00.
            const double subtotal = cents(total / 1.15);
            const double invoiceTax = cents(total - subtotal);
            // The day of the receipt note. The invoice falls due 32 days after the order, which is
            // 30 days after this date.
            const QDate invoicedOn = ordered.addDays(2);
            json made = {{"invoice_number", numbered("PI-", n + 1)},
                         {"supplier_invoice_number", "INV-" + std::to_string(88120 + n)},
                         {"supplier_id", supplier},
                         {"purchase_order_id", order},
                         {"goods_received_note_id", note},
                         {"source_type", "purchase_order"},
                         {"status", "approved"},
                         {"return_status", "none"},
                         {"subtotal", subtotal},
                         {"tax", invoiceTax},
                         {"discount", 0.0},
                         {"total", cents(total)},
                         {"paid_amount", 0.0},
                         {"payment_method", "credit"},
                         {"invoice_date", day(invoicedOn)},
                         {"due_date", day(ordered.addDays(32))},
                         {"items", std::move(invoiced)},
                         {"version", 1},
                         {"updated_at", at}};
            // The invoice must be stored and booked before a payment or a return refers to it,
            // because both read it back by this id and write a changed version.
            const qint64 invoice = bookedInvoice(std::move(made));
            // The first supplier is settled by a check for the whole invoice. The second was paid
            // in full by the bank and then paid ahead for its next order in cash, so the shop has
            // an advance with it. The third was paid part of its invoice in cash; the fourth is
            // still owed, and part of its goods went back to it.
            const QDate paidOn = ordered.addDays(5);
            if (n == 0)
                supplierPayment(supplier, invoice, cents(total), "check", paidOn, "شيك للفاتورة كاملة", "CHQ-104233");
            // The second payment has no invoice id, so it is booked without touching an invoice
            // and leaves the supplier's balance at -1500 once supplierBalances() adds up the
            // vouchers.
            if (n == 1) {
                supplierPayment(supplier, invoice, cents(total), "bank", paidOn, "تحويل بنكي");
                supplierPayment(supplier, std::nullopt, 1500, "cash", now.date().addDays(-2),
                                "دفعة مقدمة للطلب القادم");
            }
            // Rounded down to a whole amount, so 40 % of 2087.35 is paid as 834.
            if (n == 2)
                supplierPayment(supplier, invoice, std::floor(total * 0.4), "cash", paidOn, "دفعة جزئية نقداً");
            // This invoice gets no payment, so after the return the balance is the invoice less
            // the returned part.
            if (n == 3)
                returnPart(invoice, now.date().addDays(-10));
        }
        // These run after the six orders, which keeps the order numbers in sequence: laterOrders()
        // continues with PO-000007.
        directInvoices();
        laterOrders();
    }

    // Stores an approved invoice with the voucher that books it, as the shop's server does; a
    // draft is stored as it is. One without a number is numbered by its id. Returns the id.
    qint64 bookedInvoice(json invoice)
    {
        // Both facts are read before the invoice is changed or moved away below.
        const bool draft = invoice.at("status") == "draft";
        const bool hasNumber = invoice.contains("invoice_number");
        // Stored as a copy, since the id has to be known before a number can be made from it.
        const qint64 id = store.insert(PurchaseInvoiceRoutes::invoices, invoice);
        if (!hasNumber) {
            // An invoice stored under id 12 becomes PI-000012. The invoices of purchases() bring
            // their own numbers from 1 to 4 and skip this step.
            invoice["invoice_number"] = numbered("PI-", id);
            store.insertAt(PurchaseInvoiceRoutes::invoices, id, std::move(invoice));
        }
        // A draft gets its number but no voucher, so it does not count in the supplier's balance.
        if (draft)
            return id;
        // Built from the stored record and not from the argument, because the argument may have
        // been moved from and lacks the id. purchaseVoucher() supplies the contents, while
        // voucherOf() adds the number and stores it, so these vouchers share the common counter.
        json booking =
            PurchaseInvoiceRoutes::purchaseVoucher(store, *store.record(PurchaseInvoiceRoutes::invoices, id));
        const double amount = booking.at("amount").get<double>();
        voucherOf("PURCHASE_PV", QDate::fromString(QString::fromStdString(booking.at("voucher_date")), Qt::ISODate),
                  booking.at("description"), amount, booking.at("voucher_items"), booking.at("contact_id"));
        return id;
    }

    // A payment to the supplier from the cash account (the bank for a bank transfer or a check),
    // booked as the payment route books it: its voucher on the payable account, and the invoice
    // it pays, when it pays one, paid by its amount.
    void supplierPayment(qint64 supplier, std::optional<qint64> invoiceId, double amount, const std::string &method,
                         const QDate &date, const char *notes, const char *check = nullptr)
    {
        // Stored first without a number or voucher, to learn the id. Cash comes from account 1110;
        // any other method, here a bank transfer or a check, comes from 1120.
        const qint64 id = store.insert(SupplierPaymentRoutes::payments,
                                       {{"contact_id", supplier},
                                        {"account_id", account(method == "cash" ? "1110" : "1120")},
                                        {"purchase_invoice_id", invoiceId ? json(*invoiceId) : json()},
                                        {"amount", amount},
                                        {"payment_method", method},
                                        {"check_number", check ? json(check) : json()},
                                        {"payment_date", day(date)},
                                        {"notes", notes},
                                        {"updated_at", at}});
        // Read back so that the copy has what the store holds for it, then completed with its
        // number before the booking is made from it.
        json payment = *store.record(SupplierPaymentRoutes::payments, id);
        payment["payment_number"] = numbered("SP-", id);
        // Returns the voucher to book and, for a payment against an invoice, the changed invoice.
        // Neither is stored yet; that happens in the lines below.
        const SupplierPaymentRoutes::Booking booked = SupplierPaymentRoutes::booking(store, payment);
        payment["voucher_id"] = voucherOf("PV", date, booked.voucher.at("description"), amount,
                                          booked.voucher.at("voucher_items"), supplier);
        // Writes the payment a second time under its id, now with the payment number and the id of
        // its voucher.
        store.insertAt(SupplierPaymentRoutes::payments, id, std::move(payment));
        // The invoice id is dereferenced here, which relies on booking() returning an invoice only
        // for a payment that names one. The advance payment has none.
        if (booked.invoice)
            store.insertAt(PurchaseInvoiceRoutes::invoices, *invoiceId, *booked.invoice);
    }

    // Half of the invoice's first line went back to the supplier: an approved purchase return of
    // it, booked off the payable account, and the invoice partly returned.
    void returnPart(qint64 invoiceId, const QDate &date)
    {
        json invoice = *store.record(PurchaseInvoiceRoutes::invoices, invoiceId);
        // Refers into the invoice and does not copy the line, so it has to be read before the
        // invoice is changed and moved at the end.
        const json &line = invoice.at("items").at(0);
        const json p = *store.record(u"product"_qs, line.at("product_id").get<qint64>());
        // The first line of each invoice from purchases() has a quantity of 12, so 6 units go
        // back.
        const double quantity = line.at("quantity").get<double>() / 2;
        const double price = line.at("unit_price").get<double>();
        const double tax = cents(quantity * price * 0.15);
        // With a cost of 10.00 the goods are worth 60.00, the tax is 9.00 and the supplier owes
        // back 69.00.
        const double amount = cents(quantity * price + tax);
        // A fixed number, which fits because purchases() calls this for a single invoice. A second
        // return would need a counter.
        const std::string number = numbered("PR-", 1);
        store.insert(u"purchase-return"_qs, {{"return_number", number},
                                             {"contact_id", invoice.at("supplier_id")},
                                             {"purchase_invoice_id", invoiceId},
                                             {"status", "approved"},
                                             {"total_amount", amount},
                                             {"tax_amount", tax},
                                             {"return_date", day(date)},
                                             {"reason", "انتهاء الصلاحية"},
                                             {"items",
                                              {{{"product_id", p.at("id")},
                                                {"product_name", p.at("name").at("en")},
                                                {"quantity", quantity},
                                                {"unit_price", price},
                                                {"tax", tax},
                                                {"discount", 0.0}}}},
                                             {"updated_at", at}});
        // Reverses the purchase: the payable falls by the full amount, the stock by the net value
        // and the input tax by its share. With the figures above that is 69.00 debited against
        // 60.00 and 9.00 credited.
        json lines =
            json::array({json{{"account_id", account("2100")},
                              {"debit", amount},
                              {"credit", 0.0},
                              {"description", "Accounts Payable - Purchase Return #" + number}},
                         json{{"account_id", account("1140")}, {"debit", 0.0}, {"credit", cents(amount - tax)}},
                         json{{"account_id", account("1150")}, {"debit", 0.0}, {"credit", tax}}});
        voucherOf("PURCHASE_RETURN", date, "Purchase Return #" + number, amount, std::move(lines),
                  invoice.at("supplier_id"));
        // Marks the invoice without changing its lines or total; the reduction of the debt is in
        // the voucher, which supplierBalances() reads.
        invoice["return_status"] = "partial";
        invoice["returned_at"] = day(date);
        store.insertAt(PurchaseInvoiceRoutes::invoices, invoiceId, std::move(invoice));
    }

    // Invoices entered without an order: scented cleaning goods bought on credit last week, and
    // this week's paper goods, a draft the supplier has still to confirm.
    void directInvoices()
    {
        // The scents must already be seeded for the first line to use one. Without them the code
        // below falls back to a plain product.
        const std::vector<json> variants = store.records(u"product-variant"_qs);
        const struct
        {
            std::size_t supplier;
            int daysAgo;
            const char *status;
            const char *notes;
        } entered[] = {{4, 6, "approved", "فاتورة مباشرة بدون طلب شراء"}, {5, 1, "draft", "بانتظار تأكيد المورد"}};
        for (const auto &e : entered) {
            json lines = json::array();
            double subtotal = 0;
            for (std::size_t l = 0; l < 2; ++l) {
                json line;
                json p;
                // Applies to the first line of the cleaning invoice. The product is looked up
                // through the variant, because the cost and the product_id come from the parent.
                if (e.supplier == 4 && l == 0 && !variants.empty()) {
                    const json &variant = variants.front();
                    p = *store.record(u"product"_qs, variant.at("product_id").get<qint64>());
                    line = {{"product_id", p.at("id")}, {"variant_id", variant.at("id")}};
                } else {
                    p = product(e.supplier * 17 + l * 23 + 5);
                    line = {{"product_id", p.at("id")}};
                }
                // Quantities are 6 and 12 for the two lines.
                const double quantity = double(6 * (l + 1));
                const double cost = p.at("purchase_price").get<double>();
                line["quantity"] = quantity;
                line["unit_price"] = cost;
                line["tax_rate"] = 15;
                line["discount"] = 0.0;
                line["total"] = cents(quantity * cost * 1.15);
                line["version"] = 1;
                subtotal += quantity * cost;
                lines.push_back(std::move(line));
            }
            // Computed on the sum of the lines and not added up from them, so it is rounded once.
            const double tax = cents(subtotal * 0.15);
            const QDate date = now.date().addDays(-e.daysAgo);
            // No invoice_number is given, which makes bookedInvoice() number the invoice by its
            // id. The approved one gets its voucher there, and the draft gets none.
            bookedInvoice({{"supplier_id", suppliers[e.supplier % suppliers.size()]},
                           {"purchase_order_id", nullptr},
                           {"goods_received_note_id", nullptr},
                           {"source_type", "direct"},
                           {"status", e.status},
                           {"return_status", "none"},
                           {"subtotal", cents(subtotal)},
                           {"tax", tax},
                           {"discount", 0.0},
                           {"total", cents(subtotal) + tax},
                           {"paid_amount", 0.0},
                           {"payment_method", "credit"},
                           {"notes", e.notes},
                           {"invoice_date", day(date)},
                           {"due_date", day(date.addDays(30))},
                           {"items", std::move(lines)},
                           {"version", 1},
                           {"updated_at", at}});
        }
    }

    // What each supplier's card says the shop owes: its booked invoices less what was paid and
    // sent back, as its statement adds them up.
    void supplierBalances()
    {
        // Runs after purchases() and its helpers, because the balance is summed from the vouchers
        // they booked. Invoices or payments added later would not show on the card.
        for (const qint64 id : suppliers) {
            double owed = 0;
            for (const json &v : store.records(u"vouchers"_qs)) {
                // The default null is needed because the bank deposit in ledger() is stored
                // without a contact_id. It differs from any id, so that voucher is skipped like
                // those with a null contact.
                if (v.value("contact_id", json()) != json(id))
                    continue;
                const std::string type = v.at("type");
                const double amount = v.at("amount").get<double>();
                // Invoices add to the debt, payments and returns reduce it, and other types count
                // as 0. An invoice of 900 with payments of 900 and 1500 gives -1500, which means
                // the supplier holds an advance.
                owed += type == "PURCHASE_PV" ? amount : type == "PV" || type == "PURCHASE_RETURN" ? -amount : 0.0;
            }
            json contact = store.record(u"contact"_qs, id).value();
            contact["balance"] = cents(owed);
            store.insertAt(u"contact"_qs, id, std::move(contact));
        }
    }

    // The carton unit, one of the shop's variants and the product it belongs to, as seeded.
    json cartonUnit() const
    {
        // Finds the unit by its short name and returns null when there is none, which the caller
        // has to check before it reads the id.
        for (const json &unit : store.records(u"unit"_qs))
            if (unit.value("short_name", std::string()) == "ctn")
                return unit;
        return json();
    }

    // Orders of the last week in the statuses the first six lack: one partly received by the
    // carton, one sent to the supplier with a scented variant, one cancelled.
    void laterOrders()
    {
        const json carton = cartonUnit();
        const std::vector<json> variants = store.records(u"product-variant"_qs);
        const struct
        {
            const char *status;
            const char *notes;
        } orders[] = {
            {"partial", "نصف الكمية بالكرتون"}, {"sent", "أُرسل إلى المورد"}, {"cancelled", "أُلغي لتغير السعر"}};
        for (int n = 0; n < 3; ++n) {
            // The three orders are dated 5, 3 and 1 days back and go to the suppliers at positions
            // 1, 2 and 3.
            const QDate ordered = now.date().addDays(-5 + n * 2);
            const qint64 supplier = suppliers[std::size_t(n + 1) % suppliers.size()];
            const std::string status = orders[n].status;
            json items = json::array();
            double total = 0;
            for (std::size_t l = 0; l < 2; ++l) {
                json p = product(std::size_t(n) * 7 + l * 13 + 3);
                json line;
                const double cost = p.at("purchase_price").get<double>();
                // One line of the partial order is bought in a larger unit. If the carton unit
                // were missing, the line would become an ordinary one of 10 units.
                if (l == 0 && status == "partial" && carton.is_object()) {
                    // Bought by the carton of 24: the price is the carton's.
                    const double cartons = 5;
                    // Quantity and price are per carton, and unit_quantity holds the 120 single
                    // units. The factor 24 matches the carton-to-piece conversion seeded in
                    // DemoShop::seed(). A cost of 2.00 gives a carton price of 48.00 and a net
                    // line of 240.00.
                    line = {{"product_id", p.at("id")},   {"quantity", cartons},       {"unit_price", cents(cost * 24)},
                            {"unit_id", carton.at("id")}, {"conversion_factor", 24.0}, {"unit_quantity", cartons * 24}};
                } else if (l == 0 && status == "sent" && !variants.empty()) {
                    const json &variant = variants[std::size_t(n) % variants.size()];
                    // Replaces the product chosen above with the parent of the variant, so that
                    // product_id, variant_id and price belong together.
                    p = *store.record(u"product"_qs, variant.at("product_id").get<qint64>());
                    line = {{"product_id", p.at("id")},
                            {"variant_id", variant.at("id")},
                            {"quantity", 12.0},
                            {"unit_price", p.at("purchase_price")}};
                } else {
                    line = {{"product_id", p.at("id")}, {"quantity", 10.0 * double(l + 1)}, {"unit_price", cost}};
                }
                // Read back from the line, because the three branches above set quantity and price
                // differently while tax and total follow one rule.
                const double quantity = line.at("quantity").get<double>();
                const double price = line.at("unit_price").get<double>();
                const double lineTotal = cents(quantity * price * 1.15);
                total += lineTotal;
                line["tax"] = cents(quantity * price * 0.15);
                line["discount"] = 0.0;
                line["total"] = lineTotal;
                // On the partial order the first line has 5 / 2.5 = 2 of its 5 cartons received
                // and the second has all 20 units; the other two orders have received nothing.
                line["received_quantity"] = status == "partial" ? quantity / (l == 0 ? 2.5 : 1.0) : 0.0;
                line["qty_invoiced"] = 0.0;
                line["version"] = 1;
                items.push_back(std::move(line));
            }
            // Continues the numbers of purchases(), which used 1 to 6. Adding an order there means
            // moving this start as well.
            store.insert(u"purchase/order"_qs, {{"po_number", numbered("PO-", 7 + n)},
                                                {"supplier_id", supplier},
                                                {"status", status},
                                                {"invoice_status", "no"},
                                                {"date", day(ordered)},
                                                {"notes", orders[n].notes},
                                                {"total", cents(total)},
                                                {"items", std::move(items)},
                                                {"version", 1},
                                                {"updated_at", at}});
        }
    }

    void returns()
    {
        const std::vector<json> orders = store.records(u"order"_qs);
        // Takes the orders at positions 0, 20 and 40. The size check ends the loop early if there
        // are fewer orders, so no position past the end is read.
        for (int n = 0; n < 3 && std::size_t(n * 20) < orders.size(); ++n) {
            const json &order = orders[std::size_t(n * 20)];
            // Dated at the moment of the sale itself, unlike the recent returns, which carry the
            // midnight of their day.
            salesReturnOf(order, n + 1, order.at("order_date").get<std::string>());
        }
    }

    // An approved return of the order's first line, one unit.
    void salesReturnOf(const json &order, int number, const std::string &returnDate)
    {
        // Needs an order with at least one line; saleLines() is called with a count of one or more
        // wherever orders are made here.
        const json &line = order.at("order_details").at(0);
        // The line's price is net, so the refund adds the tax. A price of 10.00 gives 11.50, of
        // which 11.50 - 11.50 / 1.15 = 1.50 is tax.
        const double amount = cents(line.at("price").get<double>() * 1.15);
        store.insert(u"sales-return"_qs,
                     {{"return_number", numbered("SR-", number)},
                      {"order_id", order.at("id")},
                      {"contact_id", order.at("customer").is_object() ? order.at("customer").at("id") : json()},
                      {"status", "approved"},
                      {"total_amount", amount},
                      {"tax_amount", cents(amount - amount / 1.15)},
                      {"reason", "منتج تالف"},
                      {"refund_method", "cash"},
                      {"return_date", returnDate},
                      {"items",
                       {{{"product_id", line.at("product_id")},
                         {"quantity", 1.0},
                         {"unit_price", line.at("price")},
                         {"purchase_price", line.at("purchase_price")},
                         {"tax", cents(amount - amount / 1.15)},
                         {"discount", 0.0}}}},
                      {"updated_at", at}});
    }

    void stockTake()
    {
        json items = json::array();
        // Counts the products at positions 0, 5, 10 and so on up to 35.
        for (std::size_t l = 0; l < 8; ++l) {
            const json p = product(l * 5);
            const double system = p.at("quantity").get<double>();
            const double counted = system - double(l % 3 == 0 ? 1 : 0);
            items.push_back({{"product_id", p.at("id")},
                             {"product_name", p.at("name").at("en")},
                             {"system_quantity", system},
                             {"physical_quantity", counted},
                             {"variance", counted - system}});
        }
        store.insert(u"stock-take"_qs, {{"reference_number", numbered("ST-", 1)},
                                        {"status", "completed"},
                                        {"scope_type", "category"},
                                        {"scope_value", "Dairy"},
                                        {"notes", "جرد نهاية الشهر"},
                                        {"started_at", moment(now.addDays(-3))},
                                        {"items", std::move(items)},
                                        {"updated_at", at}});
    }

    void pay()
    {
        // One salary for each employee, by position in team. The loop below runs over team and
        // does not check this array's length.
        const double salaries[] = {6500, 4800, 3200, 4200};
        // Last month is paid; its attendance and this month's so far are kept day by day.
        const QDate today = now.date();
        // The first day of the previous month. Stepping back from the first of this month avoids
        // the problem of missing days, such as the 31st, and in January leads to December of the
        // year before.
        const QDate paidMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
        for (std::size_t e = 0; e < team.size(); ++e) {
            // Allowances are a quarter of the basic salary, so 6500 brings 1625.
            const double allowances = salaries[e] * 0.25;
            store.insert(u"hr/salary"_qs, {{"admin_id", team[e]},
                                           {"basic_salary", salaries[e]},
                                           {"allowances", allowances},
                                           {"deductions", 0.0},
                                           {"payment_frequency", "monthly"},
                                           {"status", 1},
                                           {"updated_at", at}});
            // Runs to yesterday, leaving out today, whose shift is not over. Between one and two
            // months of days are written for each employee.
            for (QDate date = paidMonth; date < today; date = date.addDays(1)) {
                const DemoDay shift = demoDay(e, date);
                const std::string status = shift.status;
                // Only an absence gets a note; leave is told by its status alone.
                const bool away = status == "absent";
                // The table keeps the times of day as "HH:mm".
                store.insert(u"hr/attendance"_qs,
                             {{"admin_id", team[e]},
                              {"date", day(date)},
                              {"status", shift.status},
                              {"check_in", shift.checkIn ? json(shift.checkIn) : json()},
                              {"check_out", shift.checkOut ? json(shift.checkOut) : json()},
                              {"hours_worked", shift.hours},
                              {"notes", away ? json("إجازة مرضية") : json()},
                              {"updated_at", at}});
            }
        }
        // Made by the rule a device's generation follows, from the attendance above, then paid.
        json payroll = PayrollRoutes::generate(store, paidMonth.month(), paidMonth.year(), json::object(), nullptr);
        // Without a payroll there is nothing to mark as paid. The salaries and attendance above
        // must be stored before generate() is called, since it works from the store.
        if (payroll.is_null())
            return;
        // The lines and the payroll itself each have a status, and both have to say "paid" to
        // agree.
        for (json &line : payroll["items"])
            line["status"] = "paid";
        payroll["status"] = "paid";
        payroll["updated_at"] = at;
        // Writes the changed copy back under the payroll's own id, since the changes above were
        // made to the returned object.
        store.insertAt(QString::fromLatin1(PayrollRoutes::payrolls), payroll.at("id").get<qint64>(), payroll);
    }

    // The books open with the owner's capital put into the shop as cash in the till and the bank
    // and as the stock on the shelves, the day before the month's trade, so the balance sheet
    // balances with capital from the first sync.
    void openingBalances()
    {
        const QDate opening = now.date().addDays(-30);
        json lines = json::array();
        // Summed from the debits, so the credit to capital balances the entry even if an amount
        // changes. Now it is 30000 + 100000 + 170000 = 300000, the same as the balance of account
        // 3100 in the chart.
        double capital = 0;
        for (const auto &[code, amount, what] :
             {std::tuple{"1110", 30000.0, "Opening cash in the till"}, std::tuple{"1120", 100000.0, "Opening bank balance"},
              std::tuple{"1140", 170000.0, "Opening stock"}}) {
            lines.push_back({{"account_id", account(code)}, {"debit", amount}, {"credit", 0.0}, {"description", what}});
            capital += amount;
        }
        lines.push_back({{"account_id", account("3100")},
                         {"debit", 0.0},
                         {"credit", capital},
                         {"description", "Owner's capital"}});
        voucherOf("JV", opening, "قيد الافتتاح: رأس مال المالك", capital, std::move(lines), json());
    }

    void ledger()
    {
        // The base for the dates below: rent on this day, electricity nine days later and the
        // deposit fourteen days later, all before today.
        const QDate first = now.date().addDays(-29);
        voucher("PV", first, "إيجار المحل", 3000, account("5200"), account("1120"), json());
        voucher("PV", first.addDays(9), "Electricity bill", 742.5, account("5400"), account("1110"), json());
        // A transfer between two of the shop's own accounts: the bank is debited and the cash
        // credited with the same 5000, so no income or expense is involved.
        json lines = json::array({json{{"account_id", account("1120")},
                                       {"debit", 5000.0},
                                       {"credit", 0.0},
                                       {"description", "Cash deposited"}},
                                  json{{"account_id", account("1110")},
                                       {"debit", 0.0},
                                       {"credit", 5000.0},
                                       {"description", "Cash deposited"}}});
        // Inserted directly and not through voucherOf(), so it has to raise the shared counter
        // itself. It has no contact_id, which readers of vouchers must allow for.
        store.insert(u"vouchers"_qs, {{"voucher_no", numbered("JV-", ++vouchers)},
                                      {"type", "JV"},
                                      {"status", "approved"},
                                      {"voucher_date", day(first.addDays(14))},
                                      {"description", "إيداع نقدية في البنك"},
                                      {"amount", 5000.0},
                                      {"voucher_items", std::move(lines)},
                                      {"updated_at", at}});
        // The tuples in such a list must all deduce to the same type, so new rows need the same
        // kinds of literals in the same places.
        for (const auto &[code, en, ar] :
             {std::tuple{"CC-01", "Shop Floor", "صالة المحل"}, std::tuple{"CC-02", "Delivery", "التوصيل"},
              std::tuple{"CC-03", "Warehouse", "المستودع"}})
            store.insert(u"cost-centers"_qs, {{"code", code},
                                              {"name", {{"en", en}, {"ar", ar}}},
                                              {"type", "operating"},
                                              {"parent_id", nullptr},
                                              {"is_active", true},
                                              {"sort_order", 0},
                                              {"updated_at", at}});
        // Write a rate with a decimal point: 1 in place of 1.0 would give that tuple a different
        // type and the list would not compile. The currency with a rate of exactly 1.0 becomes the
        // base, so no second one may have it.
        for (const auto &[code, symbol, en, ar, rate, country] :
             {std::tuple{"SAR", "ر.س", "Saudi Riyal", "ريال سعودي", 1.0, "Saudi Arabia"},
              std::tuple{"USD", "$", "US Dollar", "دولار أمريكي", 3.75, "United States"},
              std::tuple{"AED", "د.إ", "UAE Dirham", "درهم إماراتي", 1.02, "United Arab Emirates"},
              std::tuple{"EGP", "ج.م", "Egyptian Pound", "جنيه مصري", 0.077, "Egypt"}})
            store.insert(u"currency"_qs, {{"currency_code", code},
                                          {"currency_symbol", symbol},
                                          {"name", {{"en", en}, {"ar", ar}}},
                                          {"exchange_rate", rate},
                                          {"is_base", rate == 1.0},
                                          {"decimal_places", 2},
                                          {"country", country},
                                          {"status", 1},
                                          {"updated_at", at}});
        // The default tax names the accounts for its two directions: 2200 for tax on sales and
        // 1150 for tax on purchases. The accounts must be seeded before this runs.
        store.insert(u"tax-configurations"_qs, {{"name", "VAT 15%"},
                                                {"type", "vat"},
                                                {"rate", 15},
                                                {"scope", "all"},
                                                {"is_default", true},
                                                {"is_active", true},
                                                {"is_inclusive", false},
                                                {"output_account_id", account("2200")},
                                                {"input_account_id", account("1150")},
                                                {"updated_at", at}});
        // Has a rate of 0 and names no accounts, since no tax amount arises from it.
        store.insert(u"tax-configurations"_qs, {{"name", "Zero rated"},
                                                {"type", "vat"},
                                                {"rate", 0},
                                                {"scope", "exports"},
                                                {"is_default", false},
                                                {"is_active", true},
                                                {"is_inclusive", false},
                                                {"updated_at", at}});
    }

    void owners()
    {
        // The ownership shares of the partners here add up to 100, 60 and 40. Adding another means
        // lowering these.
        store.insert(u"partner"_qs, {{"name", "Saleh Al-Otaibi"},
                                     {"email", "saleh@shop.test"},
                                     {"phone", "0555123001"},
                                     {"ownership_percentage", 60},
                                     {"join_date", "2021-03-01"},
                                     {"status", "active"},
                                     {"updated_at", at}});
        store.insert(u"partner"_qs, {{"name", "Ibrahim Al-Shehri"},
                                     {"email", "ibrahim@shop.test"},
                                     {"phone", "0555123002"},
                                     {"ownership_percentage", 40},
                                     {"join_date", "2022-01-15"},
                                     {"status", "active"},
                                     {"updated_at", at}});
        // Depreciated to today by the rule the server applies to an asset a device enters, so
        // the register shows every status: in use, written off and given up.
        for (const auto &[code, en, ar, category, price, months, bought, disposed] :
             {std::tuple{"FA-001", "Refrigerated display", "ثلاجة عرض", "equipment", 18000.0, 96, "2022-05-10", false},
              std::tuple{"FA-002", "Shelving units", "أرفف العرض", "furniture", 18500.0, 120, "2021-03-20", false},
              std::tuple{"FA-003", "Delivery van", "سيارة التوصيل", "vehicles", 65000.0, 60, "2023-02-01", false},
              std::tuple{"FA-004", "POS terminal", "جهاز نقطة البيع", "equipment", 4200.0, 36, "2024-09-12", false},
              std::tuple{"FA-005", "Old cash register", "آلة تسجيل نقدية قديمة", "equipment", 3200.0, 48,
                         "2017-04-02", false},
              std::tuple{"FA-006", "Office printer", "طابعة المكتب", "equipment", 2600.0, 48, "2022-08-15", true}}) {
            // The salvage value is a tenth of the price, so a display bought for 18000 keeps 1800
            // and the remaining 16200 is spread over its 96 months.
            json asset = {{"name", {{"en", en}, {"ar", ar}}},
                          {"asset_code", code},
                          {"category", category},
                          {"purchase_date", bought},
                          {"purchase_price", price},
                          {"salvage_value", cents(price * 0.1)},
                          {"useful_life_months", months},
                          {"depreciation_method", "straight_line"},
                          {"location", "المحل الرئيسي"},
                          {"updated_at", at}};
            // Changes the asset in place, so it runs after price, life and purchase date are set
            // and before the asset is stored.
            FinanceRoutes::depreciate(asset, now.toLocalTime().date());
            // Set after the depreciation so that "disposed" is the status that gets stored,
            // whatever the step above worked out.
            if (disposed)
                asset["status"] = "disposed";
            store.insert(u"asset"_qs, std::move(asset));
        }
    }

    void subscriptions()
    {
        // Keeps the id because the subscriptions below are all of this type. None of the records
        // in this method has an updated_at, so spreadOverTheMonth() leaves them as they are.
        const qint64 delivery =
            store.insert(u"subscriptions/types"_qs, {{"name", {{"en", "Weekly delivery"}, {"ar", "توصيل أسبوعي"}}},
                                                     {"description", "Groceries delivered every week"},
                                                     {"default_amount", 25.0},
                                                     {"default_billing_cycle", "monthly"},
                                                     {"is_active", true},
                                                     {"sort_order", 1}});
        store.insert(u"subscriptions/types"_qs, {{"name",
                                                  {{
                                                       "en",
                                                       "Water gallons",
                                                   },
                                                   {"ar", "جوالين مياه"}}},
                                                 {"default_amount", 60.0},
                                                 {"default_billing_cycle", "monthly"},
                                                 {"is_active", true},
                                                 {"sort_order", 2}});
        // Subscription n started 2 + n months ago, has 2 + n invoices and has paid 1 + n of them.
        // The billed and paid totals use the same counts, so these must change together.
        for (std::size_t n = 0; n < 3; ++n) {
            const QDate start = now.date().addMonths(-2 - int(n));
            const qint64 subscription =
                store.insert(u"subscriptions"_qs, {{"subscription_number", numbered("SUB-", qint64(n) + 1)},
                                                   {"subscription_type_id", delivery},
                                                   {"contact_id", customers[n * 3]},
                                                   {"amount", 25.0},
                                                   {"billing_cycle", "monthly"},
                                                   {"start_date", day(start)},
                                                   {"next_billing_date", day(now.date().addDays(int(n) * 5 + 3))},
                                                   {"status", "active"},
                                                   {"auto_renew", true},
                                                   {"total_billed", 25.0 * double(2 + n)},
                                                   {"total_paid", 25.0 * double(1 + n)}});
            // The last invoice of each subscription is the pending one. For n = 2 there are four,
            // SINV-120 to SINV-123; three are paid, which matches 100 billed and 75 paid. The
            // numbers stay distinct while a subscription has at most ten invoices.
            for (int m = 0; m < int(2 + n); ++m)
                store.insert(u"subscriptions/invoices"_qs,
                             {{"invoice_number", "SINV-" + std::to_string(100 + n * 10 + std::size_t(m))},
                              {"subscription_id", subscription},
                              {"billing_date", day(start.addMonths(m))},
                              {"due_date", day(start.addMonths(m).addDays(7))},
                              {"amount", 25.0},
                              {"status", m < int(1 + n) ? "paid" : "pending"}});
        }
    }
};

// Each resource's records changed one after another over the month before now, in the order
// they were made, the last at now: a client paging by change time walks the shop page by page.
void spreadOverTheMonth(PushStore &store, const QDateTime &now)
{
    const QDateTime start = now.addDays(-30);
    const qint64 span = start.msecsTo(now);
    // Each resource is spread over the whole span on its own, so a short list of units covers the
    // month just as a long list of products does.
    for (const QString &resource : store.resources()) {
        // What the shop keeps without a change time stays without one.
        std::vector<json> records;
        // The records are gathered first because the spacing depends on how many of them carry a
        // change time, which is known only after the whole list has been checked.
        for (json &rec : store.records(resource)) {
            if (rec.contains("updated_at"))
                records.push_back(std::move(rec));
        }
        // With no such records the loop below does not run, so there is no division by zero.
        const qint64 count = qint64(records.size());
        for (qint64 n = 0; n < count; ++n) {
            json &rec = records[std::size_t(n)];
            // Multiplies before dividing, since (n + 1) / count in whole numbers would be 0 for
            // all but the last. Four records get 7.5, 15, 22.5 and 30 days after the start, the
            // last being exactly now.
            rec["updated_at"] = moment(start.addMSecs(span * (n + 1) / count));
            // Read before the record is moved into the store in the next line.
            const qint64 id = rec.at("id").get<qint64>();
            store.insertAt(resource, id, std::move(rec));
        }
    }
}

} // namespace

// Works from the records others refer to up to the records that refer to them: units, categories
// and brands, then products, scents and services, then accounts and contacts, then the month's
// documents. It does not look whether the store already holds a shop, so it is meant for a tenant
// that has not been seeded.
void DemoShop::seed(ServerTenant &tenant)
{
    PushStore &store = tenant.push;
    const std::string at = stamp().toStdString();

    // Filled in table order, so an enum value of Unit is also the index of that unit's stored id.
    std::vector<qint64> unitIds;
    // The size of unitIds is read before the new id is added, so it is the position of the current
    // unit and picks its short name.
    for (const Named &u : units)
        unitIds.push_back(store.insert(
            u"unit"_qs,
            {{"name", names(u)}, {"short_name", unitShortNames[unitIds.size()]}, {"status", 1}, {"updated_at", at}}));
    std::vector<qint64> categoryIds;
    for (const Category &c : categories)
        categoryIds.push_back(
            store.insert(u"category"_qs, {{"name", names(c.name)}, {"parent_id", nullptr}, {"updated_at", at}}));
    for (const Subcategory &sub : subcategories)
        store.insert(
            u"category"_qs,
            {{"name", names(sub.name)}, {"parent_id", categoryIds[std::size_t(sub.parent)]}, {"updated_at", at}});
    // What the shop buys by the carton and the box it sells by the piece.
    for (const auto &[from, to, factor] : {std::tuple{carton, piece, 24.0}, std::tuple{box, piece, 12.0},
                                           std::tuple{pack, piece, 6.0}, std::tuple{carton, box, 4.0}})
        store.insert(u"unit/conversions"_qs, {{"from_unit_id", unitIds[std::size_t(from)]},
                                              {"to_unit_id", unitIds[std::size_t(to)]},
                                              {"conversion_factor", factor},
                                              {"updated_at", at}});
    // Indexed by the brand numbers used in items().
    std::vector<qint64> brandIds;
    for (const Named &b : brands)
        brandIds.push_back(store.insert(u"brand"_qs, {{"name", names(b)}, {"updated_at", at}}));

    // Every size of an item from each of its brands; stock, shelf price and cost vary the way a
    // real shelf does, a few items low or sold out.
    qint64 serial = 0;
    for (const Item &item : items()) {
        for (std::size_t s = 0; s < item.sizes.size(); ++s) {
            for (const int brand : item.brands) {
                // Counts products across all items, starting at 1. Barcode, SKU, cost, stock and
                // expiry derive from it, which is what makes them differ between neighbours while
                // staying the same from run to run.
                ++serial;
                const Named &size = item.sizes[s];
                // Each later size adds 85 % and the brand adds 0 to 18 %. Fresh milk at 3.50 in
                // its second size from brand 1 is 3.50 × 1.85 × 1.06 = 6.8635, which is rounded to
                // 6.75.
                const double price = roundTo(item.price * (1.0 + 0.85 * double(s)) * (1.0 + 0.06 * (brand % 4)), 0.25);
                // Cost is 68 to 80 % of the price, going up by 3 % with serial % 5, so goods keep
                // a margin before tax of about a fifth or more.
                const double cost = std::round(price * (0.68 + 0.03 * double(serial % 5)) * 100.0) / 100.0;
                // 37 and 11 share no factor, so exactly the serials divisible by 11 are sold out.
                // The others get 3 to 142 units: serial 1 has 53 + 3 = 56, and serial 8 has 424 %
                // 140 + 3 = 7.
                const qint64 stock = (serial * 37) % 11 == 0 ? 0 : (serial * 53) % 140 + 3;
                const std::string en = std::string(brands[brand].en) + ' ' + item.name.en + ' ' + size.en;
                // The Arabic name starts with the item and puts the brand after it, where the
                // English one starts with the brand.
                const std::string ar = std::string(item.name.ar) + ' ' + brands[brand].ar + ' ' + size.ar;
                const qint64 categoryId = categoryIds[std::size_t(item.category)];
                const qint64 brandId = brandIds[std::size_t(brand)];
                // Category and brand are stored twice, as an id and as an object with the name, so
                // a reader of the product has the names without a second lookup. Both forms must
                // be filled from the same index.
                json product = {
                    {"name", {{"en", en}, {"ar", ar}}},
                    {"product_code", ean13(serial)},
                    {"sku", std::string(categories[item.category].sku) + '-' + std::to_string(1000 + serial)},
                    {"selling_price", price},
                    {"purchase_price", cost},
                    {"quantity", stock},
                    {"tax", 15},
                    {"discount", 0},
                    {"discount_type", "flat"},
                    {"category_id", categoryId},
                    {"category", {{"id", categoryId}, {"name", names(categories[item.category].name)}}},
                    {"brand_id", brandId},
                    {"brand", {{"id", brandId}, {"name", names(brands[brand])}}},
                    {"unit_id", unitIds[std::size_t(item.unit)]},
                    {"item_type", "product"},
                    {"reorder_level", 5},
                    {"status", 1},
                    {"version", 1},
                    {"updated_at", at},
                };
                // Fresh goods carry a best-before day: a few already past it, some within the
                // month, the rest further off.
                if (item.category == dairy || item.category == bakery) {
                    // Serials divisible by 6 are two days past their date. Those with a remainder
                    // of 1 have five days left and so fall inside the seven alert days set below.
                    const int days[] = {-2, 5, 12, 26, 45, 90};
                    product["expiry_date"] = day(QDate::currentDate().addDays(days[serial % 6]));
                    product["expiry_alert_days"] = 7;
                }
                store.insert(u"product"_qs, std::move(product));
            }
        }
    }

    // Cleaning goods come in scents, each with its own barcode and shelf stock.
    std::vector<json> sold;
    // Works on the stored records, which already carry their ids. The services are added later and
    // so are not among them.
    for (json &p : store.records(u"product"_qs)) {
        if (p.at("category_id") == categoryIds[std::size_t(cleaning)])
            sold.push_back(std::move(p));
    }
    const Named colours[] = {{"Lavender", "خزامى"}, {"Lemon", "ليمون"}};
    // At most the first six cleaning products get scents; fewer are accepted without error.
    for (std::size_t n = 0; n < sold.size() && n < 6; ++n) {
        json &p = sold[n];
        // The till asks the cashier for the scent of these.
        p["has_variants"] = true;
        // Stores a copy, because the loop below still reads the id, code and prices from p.
        store.insertAt(u"product"_qs, p.at("id").get<qint64>(), p);
        for (std::size_t c = 0; c < 2; ++c) {
            // The variant's code is the product's code with A or B added. Its barcode uses serials
            // 5000 to 5011, well above the products' serials, so the two ranges do not meet. The
            // two scents start with 10 and 14 units.
            store.insert(u"product-variant"_qs,
                         {{"product_id", p.at("id")},
                          {"name", colours[c].en},
                          {"name_ar", colours[c].ar},
                          {"product_code", p.at("product_code").get<std::string>() + char('A' + c)},
                          {"barcode", ean13(qint64(5000 + n * 2 + c))},
                          {"selling_price", p.at("selling_price")},
                          {"purchase_price", p.at("purchase_price")},
                          {"quantity", 10 + qint64(c) * 4},
                          {"tax", 15},
                          {"discount", 0},
                          {"discount_type", "flat"},
                          {"reorder_level", 3},
                          {"sort_order", qint64(c)},
                          {"version", 1},
                          {"status", 1},
                          {"variant_attributes", {{"scent", colours[c].en}}},
                          {"updated_at", at}});
        }
    }

    // What the shop sells besides goods: services, priced with a percentage discount.
    const struct
    {
        Named name;
        const char *code;
        double price;
        const char *description;
    } services[] = {
        {{"Home delivery", "توصيل للمنزل"}, "SRV-DLV", 15.0, "Within the city, same day"},
        {{"Gift wrapping", "تغليف هدايا"}, "SRV-WRP", 10.0, "Paper and ribbon of the customer's choice"},
        {{"Bulk order packing", "تجهيز الطلبات الكبيرة"}, "SRV-PCK", 25.0, "Cartons packed and labelled"},
        {{"Cake inscription", "كتابة على الكيك"}, "SRV-CAK", 8.0, ""},
    };
    // Services go into the same resource as goods, so Month can also pick them for sales and
    // orders. The zero purchase price and quantity are needed because its methods read both fields
    // without a default.
    for (const auto &service : services)
        store.insert(u"product"_qs, {{"name", names(service.name)},
                                     {"product_code", service.code},
                                     {"selling_price", service.price},
                                     {"purchase_price", 0.0},
                                     {"quantity", 0},
                                     {"tax", 15},
                                     {"discount", 0},
                                     {"discount_type", "percent"},
                                     {"item_type", "service"},
                                     {"unit_type", "service"},
                                     {"category_id", nullptr},
                                     {"description", service.description},
                                     {"status", 1},
                                     {"version", 1},
                                     {"updated_at", at}});

    QHash<QString, qint64> accountIds;
    // Relies on the chart listing parents first: each id is recorded at the end of the round and
    // looked up by the children that follow.
    for (const Account &a : chart) {
        const QString parent = QString::fromLatin1(a.parent);
        // A top account gets a null parent. It also counts as a system account, as does an account
        // with a role in postings.
        const bool top = parent.isEmpty();
        const std::string type = a.type;
        json account = {
            {"code", a.code},
            {"name", names(a.name)},
            {"type", type},
            {"nature", type == "asset" || type == "expense" ? "debit" : "credit"},
            {"parent_id", top ? json() : json(accountIds.value(parent))},
            {"is_system", top || *a.defaultFor != '\0'},
            {"default_for", *a.defaultFor ? json(a.defaultFor) : json()},
            {"current_balance", a.balance},
            {"opening_balance", 0.0},
            {"status", 1},
            {"updated_at", at},
        };
        accountIds.insert(QString::fromLatin1(a.code), store.insert(u"account"_qs, std::move(account)));
    }

    // Counts contacts of all types. It makes the phone numbers differ and also numbers the
    // suppliers' mail addresses.
    int phone = 0;
    // Holds customers, then suppliers, then employees. The slices taken for Month below depend on
    // this order of the three loops.
    std::vector<qint64> contactIds;
    // The modulo binds before the addition, so the number after "05" lies between 50000000 and
    // 99999998 and the phone always has ten digits.
    const auto addContact = [&](const Person &p, const char *type, double balance) {
        ++phone;
        json contact = {
            {"name", names(p.name)}, {"phone", "05" + std::to_string(50000000 + phone * 7919 % 49999999)},
            {"type", type},          {"address", p.city},
            {"balance", balance},    {"version", 1},
            {"updated_at", at},
        };
        // Compared as text through a string_view, since comparing the pointers of two literals
        // would not reliably tell whether the words are equal.
        if (std::string_view(type) == "supplier")
            contact["email"] = "orders" + std::to_string(phone) + "@supplier.test";
        contactIds.push_back(store.insert(u"contact"_qs, std::move(contact)));
    };
    for (const Person &c : customers)
        addContact(c, "customer", 0.0);
    // This starting balance is overwritten by supplierBalances(), which sums the supplier's
    // vouchers.
    for (const Person &s : suppliers)
        addContact(s, "supplier", double((phone * 977) % 12000));
    for (const Person &e : employees)
        addContact(e, "employee", 0.0);

    // Filled by position, so the values must follow the order of Month's fields. The three empty
    // lists are customers, suppliers and team, assigned just below; the products are read here,
    // after goods, scents and services have all been stored.
    Month month{store, at, QDateTime::currentDateTimeUtc(), store.records(u"product"_qs), {}, {}, {}, accountIds,
                0,     {}};
    const std::size_t customerCount = std::size(customers);
    const std::size_t supplierCount = std::size(suppliers);
    // Cuts the common list by the sizes of the tables, so that position n in each slice is the
    // contact made from row n of its table.
    month.customers.assign(contactIds.begin(), contactIds.begin() + qsizetype(customerCount));
    month.suppliers.assign(contactIds.begin() + qsizetype(customerCount),
                           contactIds.begin() + qsizetype(customerCount + supplierCount));
    month.team.assign(contactIds.begin() + qsizetype(customerCount + supplierCount), contactIds.end());
    // Runs first, so that the opening entry takes the first voucher number.
    month.openingBalances();
    month.ledger();
    month.sales();
    month.creditSales();
    month.todayAndRecentReturns();
    // Placed after the three methods that sell on account, as it writes the sum they built up.
    month.customerBalances();
    month.purchases();
    // Needs the stored sales, and runs before onlineOrders() so that orders not yet handled are
    // not in the list it picks from.
    month.returns();
    // Follows purchases(), which also makes the direct invoices, the payments and the purchase
    // return that this sums.
    month.supplierBalances();
    month.onlineOrders();
    month.stockTake();
    month.pay();
    month.owners();
    month.subscriptions();
    // Last of all, since it gives new change times to what is already stored. A record added after
    // it would keep the common time from the start of the seeding. It uses the Month's clock, so
    // the newest change time equals the moment the documents were dated from.
    spreadOverTheMonth(store, month.now);
}
