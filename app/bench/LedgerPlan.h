#pragma once
// Ten years of a busy print shop, worked out row by row from a fixed seed:
// the same plan gives the same rows on every machine. The generator writes
// it through the data library; the benchmark reads its search windows (texts
// and date ranges that match exactly 1, 1,000 and all rows) from the facts.
//
// Running values are the program's own arithmetic over the stored rows: a
// customer's totals are the sums of its orders, a material's stock and value
// the sums of its receipts less its issues, its price the value over the
// stock (a stock of 0 counting as 1) rounded to two decimals.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavrin::bench {

struct LedgerSize {
    int orders = 50000;       // each with 3 cutting and printing rows, a binding and a product row
    int customers = 3000;
    int materials = 500;
    int movements = 100000;
    int accounts = 20;
    int firstYear = 2015;     // ten years: firstYear-01-01 to firstYear+9-12-31
    int years = 10;
    // Orders and movements in the window that the searches for 1,000 rows use.
    int windowRows = 1000;
    // Customer names that carry the "1,000 rows" word.
    int markedCustomers = 1000;
};

struct Customer {
    std::wstring name, account, contact, tel, fax, address, memo, addtime;
    int64_t billCount = 0, openCount = 0;
    double sumPrice = 0, receivable = 0;
};

struct CutRow {
    std::wstring kind, size, memo;
    int64_t count = 0, addCount = 0;
};
struct PrintRow {
    int64_t units = 0, count = 0;
    std::wstring paper, color, size, memo;
};
struct Order {
    std::wstring no, customer, product, billDate, outDate, condition, memo, adder, addtime;
    double price = 0, sumPrice = 0, preCash = 0, pay = 0, receivable = 0;
    int64_t count = 0;
    bool settled = false;
    std::vector<CutRow> cuts;
    std::vector<PrintRow> prints;
    int64_t bind[18] = {};
    std::wstring productSize;
    int64_t cuts_dao = 0, workCount = 0, productCount = 0;
};

struct Material {
    std::wstring name, type, memo, adder, addtime;
    int64_t stock = 0;
    double sumPrice = 0, price = 0;
};

struct Movement {
    std::wstring billNo, material, supplier, man, date, memo, adder, addtime;
    bool receipt = true;
    double price = 0, amount = 0;
    int64_t count = 0;
};

struct Account {
    std::wstring name, password, realName, gender, tel, addtime, memo;
    int64_t logCount = 0;
};

// What a benchmark searches for and how many rows each search must give.
struct SearchWindow {
    std::wstring text;              // name search (contains)
    std::wstring start, end;        // date range: start included, end excluded
    long rows = 0;
};
struct LedgerFacts {
    SearchWindow customerOne, customerMany, customerAll;
    SearchWindow materialOne, materialMany, materialAll;   // movement list, by material name
    SearchWindow orderDateOne, orderDateMany, orderDateAll;
    SearchWindow movementDateOne, movementDateMany, movementDateAll;
    int64_t nextOrderNo = 0;
    // key=value lines, read back by Parse.
    std::wstring Text() const;
    static bool Parse(const std::wstring& text, LedgerFacts& out);
};

class LedgerPlan {
public:
    explicit LedgerPlan(LedgerSize size = {}, uint64_t seed = 20151001);

    const std::vector<Customer>& Customers() const { return customers_; }
    const std::vector<Order>& Orders() const { return orders_; }
    const std::vector<Material>& Materials() const { return materials_; }
    const std::vector<Movement>& Movements() const { return movements_; }
    const std::vector<Account>& Accounts() const { return accounts_; }
    const LedgerFacts& Facts() const { return facts_; }
    long ChildRows() const;  // cutting, printing, binding and product rows together

private:
    void MakeCustomers();
    void MakeOrders();
    void MakeMaterials();
    void MakeMovements();
    void MakeAccounts();
    uint64_t Next();
    int Between(int lo, int hi);  // inclusive
    LedgerSize size_;
    uint64_t state_;
    std::vector<Customer> customers_;
    std::vector<Order> orders_;
    std::vector<Material> materials_;
    std::vector<Movement> movements_;
    std::vector<Account> accounts_;
    LedgerFacts facts_;
};

// Day number `n` (0 = 1 January of `year`) as "yyyy-mm-dd".
std::wstring DayText(int year, int n);
int DaysInYears(int firstYear, int years);
// Half up to two decimals, as the program rounds prices.
double Round2(double v);

}  // namespace tavrin::bench
