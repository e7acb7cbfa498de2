/*
 * Builds a fictitious ledger (customers, orders, materials, movements and accounts) from a size
 * and a seed, with every value drawn from one splitmix64 stream, so the same seed always gives the
 * same ledger. The constructor runs the builders in a fixed order because each draws from the
 * stream in turn and later ones read what earlier ones made: orders pick customers and add to
 * their totals, and movements name orders. Alongside the rows, the builders record LedgerFacts:
 * search windows (text, date range) and the exact row count each should find. Text and Parse turn
 * those facts into "key=value" lines and back through one shared table of keys.
 */
#include "app/bench/LedgerPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <sstream>

namespace tavrin::bench {

namespace {

// Pick takes a draw modulo a list's length, so adding, removing or reordering entries changes
// every name drawn for a given seed.
const wchar_t* const kPapers[] = {L"双胶纸", L"铜版纸", L"哑粉纸", L"新闻纸", L"牛皮纸", L"白卡纸", L"无碳复写纸", L"不干胶"};
const wchar_t* const kColors[] = {L"白色", L"红色", L"黄色", L"蓝色", L"绿色", L"粉色", L"四色"};
const wchar_t* const kSizes[] = {L"A4", L"A3", L"B5", L"16开", L"8开", L"大度16开", L"正度8开", L"210x285"};
const wchar_t* const kProducts[] = {L"宣传单", L"画册", L"名片", L"信封", L"档案袋", L"手提袋", L"表格", L"联单", L"海报"};
const wchar_t* const kCities[] = {L"北京", L"上海", L"广州", L"深圳", L"杭州", L"南京", L"成都", L"武汉", L"西安", L"长沙"};
const wchar_t* const kSuppliers[] = {L"华南纸业", L"东方油墨", L"晨光耗材", L"联合印材", L"四通物资"};
const wchar_t* const kPeople[] = {L"张三", L"李四", L"王五", L"赵六", L"钱七", L"孙八"};

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::wstring Format(const wchar_t* fmt, long long v) {
    wchar_t buf[64];
    std::swprintf(buf, 64, fmt, v);
    return buf;
}

template <size_t N>
const wchar_t* Pick(const wchar_t* const (&list)[N], uint64_t r) {
    return list[r % N];
}

// Moves the day of the entries just past a window of exactly `rows` entries
// that starts at day `from`, so that no day is shared across its end. Returns
// the window's first index and its end day (excluded).
std::pair<size_t, int> FixWindow(std::vector<int>& days, int from, size_t rows) {
    // The days must be sorted ascending. Example: days {3,5,5,5,6}, from 4, rows 2 gives a=1, b=3,
    // end=6; index 3 (day 5) moves to 6, so [4,6) holds exactly indices 1 and 2.
    size_t a = std::lower_bound(days.begin(), days.end(), from) - days.begin();
    size_t b = std::min(days.size(), a + rows);
    int end = b > a ? days[b - 1] + 1 : from;
    // Moved days become `end`, which is no later than any day after them, so the vector stays
    // sorted.
    for (size_t k = b; k < days.size() && days[k] < end; ++k) days[k] = end;
    return {a, end};
}

}  // namespace

int DaysInYears(int firstYear, int years) {
    int n = 0;
    for (int y = firstYear; y < firstYear + years; ++y) n += IsLeap(y) ? 366 : 365;
    return n;
}

// `n` counts days from 1 January of `year` and may fall outside that year: DayText(2015, -1) steps
// back to 2014 with n=364 and gives "2014-12-31".
std::wstring DayText(int year, int n) {
    while (n < 0) {
        --year;
        n += IsLeap(year) ? 366 : 365;
    }
    while (n >= (IsLeap(year) ? 366 : 365)) {
        n -= IsLeap(year) ? 366 : 365;
        ++year;
    }
    // February gets its 29th day inside the loop: n=59 in a leap year leaves 28 after January,
    // which is less than 29, so the result is the 29th of February.
    static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0;
    for (; m < 12; ++m) {
        int len = kMonth[m] + (m == 1 && IsLeap(year) ? 1 : 0);
        if (n < len) break;
        n -= len;
    }
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%04d-%02d-%02d", year, m + 1, n + 1);
    return buf;
}

// Rounds half up toward plus infinity: 12.3456 gives 12.35, and -0.125 gives -0.12.
double Round2(double v) { return std::floor(v * 100.0 + 0.5) / 100.0; }

// The order matters: MakeOrders indexes customers_, and MakeMovements reads materials_ and
// orders_.
LedgerPlan::LedgerPlan(LedgerSize size, uint64_t seed) : size_(size), state_(seed) {
    MakeCustomers();
    MakeOrders();
    MakeMaterials();
    MakeMovements();
    MakeAccounts();
}

uint64_t LedgerPlan::Next() {
    // splitmix64: the same numbers everywhere, from the seed alone.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Both ends are included; hi must not be below lo.
int LedgerPlan::Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

long LedgerPlan::ChildRows() const {
    long n = 0;
    // The 2 are each order's binding row and product row, which MakeOrders always fills.
    for (const Order& o : orders_) n += static_cast<long>(o.cuts.size() + o.prints.size()) + 2;
    return n;
}

void LedgerPlan::MakeCustomers() {
    customers_.resize(static_cast<size_t>(size_.customers));
    long marked = 0;
    for (int i = 1; i <= size_.customers; ++i) {
        Customer& c = customers_[static_cast<size_t>(i - 1)];
        // Every third name (up to the marked count) carries "印务"; the four
        // digits make each name's number unique to it.
        bool mark = i % 3 == 0 && marked < size_.markedCustomers;
        if (mark) ++marked;
        c.name = std::wstring(Pick(kCities, Next())) + L"客户" + Format(L"%04lld", i) + (mark ? L"印务" : (i % 3 == 1 ? L"文化" : L"商贸")) +
                 L"有限公司";
        c.account = Format(L"6222%012lld", static_cast<long long>(Next() % 1000000000000ull));
        c.contact = Pick(kPeople, Next());
        c.tel = Format(L"0%lld", 20000000 + static_cast<long long>(Next() % 80000000));
        c.fax = Format(L"0%lld", 20000000 + static_cast<long long>(Next() % 80000000));
        c.address = std::wstring(Pick(kCities, Next())) + L"市工业路" + Format(L"%lld号", Between(1, 999));
        c.memo = L"";
        c.addtime = DayText(size_.firstYear, Between(0, 364)) + L" 09:30:00";
    }
    // Expected row counts for the customer searches: one name by its number, the marked names, and
    // every name, since each ends in "有限公司".
    facts_.customerOne = {L"客户0042", L"", L"", 1};
    facts_.customerMany = {L"印务", L"", L"", marked};
    facts_.customerAll = {L"有限公司", L"", L"", size_.customers};
}

void LedgerPlan::MakeOrders() {
    const int days = DaysInYears(size_.firstYear, size_.years);
    const size_t n = static_cast<size_t>(size_.orders);
    std::vector<int> day(n);
    // Order 1 stands alone on the day before the ten years.
    if (n) day[0] = -1;
    // Order 0 sits on day -1, and the rest spread evenly over the years. Example: 3653 days and
    // 1001 orders put order 1 on day 0 and order 1000 on day 999*3653/1000 = 3649. With n of 1 the
    // loop does not run, so it never divides by zero.
    for (size_t k = 1; k < n; ++k) day[k] = static_cast<int>(static_cast<long long>(k - 1) * days / static_cast<long long>(n - 1));
    const int windowFrom = DaysInYears(size_.firstYear, size_.years / 2);
    // The window begins halfway through the years, and FixWindow gives it exactly windowRows
    // orders.
    const int windowEnd = FixWindow(day, windowFrom, static_cast<size_t>(size_.windowRows)).second;

    orders_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        Order& o = orders_[k];
        o.no = std::to_wstring(k + 1);
        Customer& c = customers_[Next() % customers_.size()];
        o.customer = c.name;
        o.product = std::wstring(Pick(kProducts, Next())) + Format(L"%lld", static_cast<long long>(k % 97));
        o.billDate = DayText(size_.firstYear, day[k]);
        o.outDate = DayText(size_.firstYear, day[k] + Between(1, 10));
        o.price = Between(5, 500) / 100.0;
        o.count = Between(100, 5000);
        o.sumPrice = Round2(o.price * static_cast<double>(o.count));
        // A pre-payment of 0% to 50% of the sum, in steps of 10%.
        o.preCash = Round2(o.sumPrice * Between(0, 5) / 10.0);
        // About 8 in 10 orders are settled and fully paid; the others owe the sum less their
        // pre-payment.
        o.settled = Next() % 10 < 8;
        o.pay = o.settled ? o.sumPrice : o.preCash;
        o.receivable = Round2(o.sumPrice - o.pay);
        o.condition = Next() % 4 == 0 ? L"加急" : L"";
        o.adder = L"admin";
        o.addtime = o.billDate + L" 10:00:00";
        // Three cutting and printing rows between them, then one binding and one product row.
        size_t cuts = 1 + k % 2, prints = 3 - cuts;
        for (size_t i = 0; i < cuts; ++i)
            o.cuts.push_back({Pick(kPapers, Next()), Pick(kSizes, Next()), L"", Between(1, 500), Between(0, 20)});
        for (size_t i = 0; i < prints; ++i)
            o.prints.push_back({Between(1, 4), Between(100, 5000), Pick(kPapers, Next()), Pick(kColors, Next()),
                                Pick(kSizes, Next()), L""});
        for (int64_t& b : o.bind) b = Next() % 3 == 0 ? Between(1, 50) : 0;
        o.bind[0] = Between(1, 50);  // the first counter is filled, so the row is stored
        o.productSize = Pick(kSizes, Next());
        o.cuts_dao = Between(1, 8);
        o.workCount = Between(1, 100);
        o.productCount = o.count;
        // The memo names the rows just built: cuts/prints/binding/product, with the last two
        // always 1.
        o.memo = L"rows:" + std::to_wstring(o.cuts.size()) + L"/" + std::to_wstring(o.prints.size()) + L"/1/1";

        // Customer totals are accumulated here, so they match the orders drawn.
        c.billCount += 1;
        c.openCount += o.settled ? 0 : 1;
        c.sumPrice += o.sumPrice;
        c.receivable += o.receivable;
    }
    // The range from day -1 to day 0 holds only order 0, as long as there is at least one order.
    facts_.orderDateOne = {L"", DayText(size_.firstYear, -1), DayText(size_.firstYear, 0), n ? 1 : 0};
    facts_.orderDateMany = {L"", DayText(size_.firstYear, windowFrom), DayText(size_.firstYear, windowEnd),
                            static_cast<long>(std::count_if(day.begin(), day.end(),
                                                            [&](int d) { return d >= windowFrom && d < windowEnd; }))};
    facts_.orderDateAll = {L"", L"", L"", static_cast<long>(n)};
    // Orders are numbered 1..n, so the next free number is n+1.
    facts_.nextOrderNo = static_cast<int64_t>(n) + 1;
}

void LedgerPlan::MakeMaterials() {
    materials_.resize(static_cast<size_t>(size_.materials));
    for (int i = 0; i < size_.materials; ++i) {
        Material& m = materials_[static_cast<size_t>(i)];
        // The first five materials carry "特种" and the last carries "样品". The paper is chosen by
        // index, not by a draw.
        const wchar_t* word = i < 5 ? L"特种" : (i == size_.materials - 1 ? L"样品" : L"常用");
        m.name = std::wstring(L"材料") + Format(L"%03lld", i + 1) + word + Pick(kPapers, static_cast<uint64_t>(i));
        m.type = Pick(kSizes, Next());
        m.memo = L"";
        m.adder = L"admin";
        m.addtime = DayText(size_.firstYear, 0) + L" 08:00:00";
    }
}

void LedgerPlan::MakeMovements() {
    const size_t n = static_cast<size_t>(size_.movements);
    const size_t mats = materials_.size();
    if (!n || !mats) return;
    // The last material has a single movement; the others share the rest
    // evenly, the first few taking no extra one, so that the five "特种"
    // materials hold exactly 1,000 movements at the standard size.
    std::vector<size_t> owner;
    owner.reserve(n);
    const size_t others = mats > 1 ? mats - 1 : 1;
    // Example: 11 movements and 4 materials give others=3, base=3, extra=1. Materials 0-2 each
    // take 3, because only indices of 5 and above take an extra, so the while loop gives the tenth
    // to material 2.
    const size_t base = (n - 1) / others, extra = (n - 1) % others;
    for (size_t m = 0; m < others; ++m) {
        size_t count = base + (m >= 5 && m < 5 + extra ? 1 : 0);
        for (size_t i = 0; i < count; ++i) owner.push_back(m);
    }
    while (owner.size() < n - 1) owner.push_back(others - 1);
    // Fisher-Yates with our own numbers, so the order is the same everywhere.
    for (size_t i = owner.size(); i > 1; --i) std::swap(owner[i - 1], owner[Next() % i]);
    // The last material is put first after the shuffle, so its only movement is movement 0, on day
    // -1.
    owner.insert(owner.begin(), mats - 1);

    const int days = DaysInYears(size_.firstYear, size_.years);
    std::vector<int> day(n);
    day[0] = -1;
    for (size_t k = 1; k < n; ++k) day[k] = static_cast<int>(static_cast<long long>(k - 1) * days / static_cast<long long>(n - 1));
    // The window starts 100 days after the halfway day, so it differs from the orders' window.
    const int windowFrom = DaysInYears(size_.firstYear, size_.years / 2) + 100;
    const int windowEnd = FixWindow(day, windowFrom, static_cast<size_t>(size_.windowRows)).second;

    movements_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        Movement& mv = movements_[k];
        Material& mat = materials_[owner[k]];
        mv.material = mat.name;
        mv.date = DayText(size_.firstYear, day[k]);
        // A material whose stock is zero or below always gets a receipt; otherwise about 6 in 10
        // are receipts.
        mv.receipt = mat.stock <= 0 || Next() % 10 < 6;
        // About 3 in 10 movements have no order number. The others name a drawn order, and the
        // second draw happens only on that branch.
        mv.billNo = orders_.empty() || Next() % 10 < 3 ? L"" : orders_[Next() % orders_.size()].no;
        mv.man = Pick(kPeople, Next());
        mv.memo = L"";
        mv.adder = L"admin";
        mv.addtime = mv.date + L" 11:00:00";
        if (mv.receipt) {
            mv.count = Between(20, 400);
            mv.price = Between(50, 2000) / 100.0;
            mv.amount = Round2(mv.price * static_cast<double>(mv.count));
            mv.supplier = Pick(kSuppliers, Next());
            mat.stock += mv.count;
            mat.sumPrice += mv.amount;
        } else {
            mv.count = Between(5, 150);
            // An issue is priced at the material's running average price.
            mv.price = mat.price;
            mv.amount = Round2(mv.price * static_cast<double>(mv.count));
            mat.stock -= mv.count;
            mat.sumPrice -= mv.amount;
        }
        // Dividing by 1 when stock is exactly zero avoids a division by zero; the price then
        // equals the remaining value.
        mat.price = Round2(mat.sumPrice / static_cast<double>(mat.stock == 0 ? 1 : mat.stock));
    }
    // Counts the movements whose material name contains `word`, which is how each material
    // search's expected row count is found.
    auto countMaterial = [&](const std::wstring& word) {
        return static_cast<long>(std::count_if(movements_.begin(), movements_.end(), [&](const Movement& m) {
            return m.material.find(word) != std::wstring::npos;
        }));
    };
    facts_.materialOne = {L"样品", L"", L"", countMaterial(L"样品")};
    facts_.materialMany = {L"特种", L"", L"", countMaterial(L"特种")};
    facts_.materialAll = {L"材料", L"", L"", static_cast<long>(n)};
    // Movement 0 alone lies on day -1.
    facts_.movementDateOne = {L"", DayText(size_.firstYear, -1), DayText(size_.firstYear, 0), 1};
    facts_.movementDateMany = {L"", DayText(size_.firstYear, windowFrom), DayText(size_.firstYear, windowEnd),
                               static_cast<long>(std::count_if(day.begin(), day.end(), [&](int d) {
                                   return d >= windowFrom && d < windowEnd;
                               }))};
    facts_.movementDateAll = {L"", L"", L"", static_cast<long>(n)};
}

void LedgerPlan::MakeAccounts() {
    accounts_.resize(static_cast<size_t>(size_.accounts));
    for (int i = 0; i < size_.accounts; ++i) {
        Account& a = accounts_[static_cast<size_t>(i)];
        a.name = Format(L"operator%02lld", i + 1);
        a.password = Format(L"pw%04lld", static_cast<long long>(Next() % 10000));
        a.realName = Pick(kPeople, static_cast<uint64_t>(i));
        a.gender = i % 2 ? L"女" : L"男";
        a.tel = Format(L"13%09lld", static_cast<long long>(Next() % 1000000000));
        a.logCount = Between(0, 2000);
        a.addtime = DayText(size_.firstYear, i) + L" 08:00:00";
        a.memo = L"";
    }
}

namespace {
// Each window becomes four lines: text, start, end and rows.
void Put(std::wostringstream& out, const wchar_t* key, const SearchWindow& w) {
    out << key << L".text=" << w.text << L"\n"
        << key << L".start=" << w.start << L"\n"
        << key << L".end=" << w.end << L"\n"
        << key << L".rows=" << w.rows << L"\n";
}
struct Slot {
    const wchar_t* key;
    SearchWindow LedgerFacts::*field;
};
// Text and Parse both walk this table, so a key added here is written and required in the same
// way.
const Slot kSlots[] = {
    {L"customer.one", &LedgerFacts::customerOne},     {L"customer.many", &LedgerFacts::customerMany},
    {L"customer.all", &LedgerFacts::customerAll},     {L"material.one", &LedgerFacts::materialOne},
    {L"material.many", &LedgerFacts::materialMany},   {L"material.all", &LedgerFacts::materialAll},
    {L"orderdate.one", &LedgerFacts::orderDateOne},   {L"orderdate.many", &LedgerFacts::orderDateMany},
    {L"orderdate.all", &LedgerFacts::orderDateAll},   {L"movementdate.one", &LedgerFacts::movementDateOne},
    {L"movementdate.many", &LedgerFacts::movementDateMany}, {L"movementdate.all", &LedgerFacts::movementDateAll},
};
}  // namespace

std::wstring LedgerFacts::Text() const {
    std::wostringstream out;
    for (const Slot& s : kSlots) Put(out, s.key, this->*s.field);
    // order.next is written last, after the twelve windows.
    out << L"order.next=" << nextOrderNo << L"\n";
    return out.str();
}

bool LedgerFacts::Parse(const std::wstring& text, LedgerFacts& out) {
    std::map<std::wstring, std::wstring> kv;
    std::wistringstream in(text);
    std::wstring line;
    while (std::getline(in, line)) {
        // Removes a trailing carriage return, so text with Windows line ends parses the same way.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        size_t eq = line.find(L'=');
        // The split is at the first '=', so a value may itself contain '='. A later line with the
        // same key overwrites an earlier one, and lines without '=' are ignored.
        if (eq != std::wstring::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    for (const Slot& s : kSlots) {
        std::wstring k = s.key;
        // Only the ".rows" key is required; a missing text, start or end becomes empty through
        // operator[].
        if (!kv.count(k + L".rows")) return false;
        SearchWindow& w = out.*s.field;
        w.text = kv[k + L".text"];
        w.start = kv[k + L".start"];
        w.end = kv[k + L".end"];
        // A rows value that is not a number reads as 0.
        w.rows = std::wcstol(kv[k + L".rows"].c_str(), nullptr, 10);
    }
    // When this returns false, `out` may already hold the windows parsed before the failure.
    if (!kv.count(L"order.next")) return false;
    out.nextOrderNo = std::wcstoll(kv[L"order.next"].c_str(), nullptr, 10);
    return true;
}

}  // namespace tavrin::bench
