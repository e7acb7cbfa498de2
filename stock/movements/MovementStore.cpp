/*
 * Writes receipts and issues to tcost and keeps the figures of the tstuff material of the same
 * name in step with them. A save first refuses what may not be stored (RefuseEntry, RefuseAmounts)
 * without touching the database. Then, inside core::InOneTransaction, it finds the material by
 * exact name and lets StockPosting compute the new figures. It writes the movement row and those
 * figures together, and any failure becomes a StoreResult. A delete reads the rows, deletes them
 * in slices and reverses their effects one material at a time, each material row written once.
 */
#include "stock/movements/MovementStore.h"

#include <algorithm>
#include <map>

#include "core/Connection.h"
#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/Sql.h"
#include "core/Transaction.h"

namespace tavrin::stock {
namespace {

// A tcost row as read back for reversal. Only ReadMovement fills price; the delete path leaves it
// 0.
struct StoredMovement {
    int64_t id = 0;
    std::wstring name;
    MovementEffect effect;
    double price = 0;
};

using core::StoreResult;

// What a save that the database refused leaves the user with.
constexpr const wchar_t* kWriteFailed = L"数据库写入失败, 未保存: ";
StoreResult DbFailure(HRESULT hr) { return StoreResult::Failure(kWriteFailed + db::ErrorText(hr)); }
// A value out of range is told with the material it belongs to.
StoreResult StockRefusal(StockCheck check, const std::wstring& name) {
    // A value out of range names the material through MaterialRangeText. Every other check gets
    // StockCheckMessage's general text.
    return StoreResult::Refusal(check == StockCheck::ValueOutOfRange ? MaterialRangeText(name, check) + L", 未保存."
                                                                     : StockCheckMessage(check));
}

// What the movement row the recordset stands on does to its material's stock.
MovementEffect EffectOf(IDataRecordset* rs) {
    // The effect takes the stored amount, f_sumprice, not f_price: posting and reversal work from
    // type, count and amount.
    return {TypeOfStored(db::GetInt(rs, L"n_type")), db::GetInt(rs, L"n_count"), db::GetReal(rs, L"f_sumprice")};
}

// Overwrites all three figures of the material row, found by its id1.
HRESULT WriteFigures(IDataConnection* conn, const MaterialRow& m, const StockFigures& f) {
    return db::Execute(conn, L"update tstuff set n_stock=?, f_sumprice=?, f_price=? where id1=?",
                       {static_cast<long long>(f.stock), f.value, f.price, static_cast<long long>(m.id)});
}

// Returns nothing both when the query failed and when no row has that id. The caller tells the two
// apart by hr.
std::optional<StoredMovement> ReadMovement(IDataConnection* conn, int64_t id, HRESULT& hr) {
    auto rs = db::NewRecordset(core::Builder().Get());
    hr = db::Open(rs.Get(), L"select id1, n_type, s_name, n_count, f_price, f_sumprice from tcost where id1=?", conn,
                  {static_cast<long long>(id)}, true);
    if (FAILED(hr) || db::Eof(rs.Get())) return std::nullopt;
    return StoredMovement{id, db::GetText(rs.Get(), L"s_name"), EffectOf(rs.Get()), db::GetReal(rs.Get(), L"f_price")};
}

// The columns a save writes, in the order of the statements below.
db::ValueList EntryValues(const MovementEntry& e) {
    // This order must match the column lists of the insert and the update. n_type is 1 for a
    // receipt and 0 for an issue. Only a receipt adds s_supplier, after the amount, so a receipt
    // gives 10 values and an issue 9.
    db::ValueList v{e.billNo, e.name, static_cast<long long>(e.type == MovementType::Receipt ? 1 : 0), e.price,
                    static_cast<long long>(e.count), e.amount};
    if (e.type == MovementType::Receipt) v.emplace_back(e.supplier);
    v.emplace_back(e.man);
    v.emplace_back(core::StoredDate(e.date).value_or(std::wstring()));  // a date, as RefuseEntry made sure
    v.emplace_back(e.memo);
    return v;
}

// Counts beyond 32 bits never reach a row, nor does a date that is no date.
std::optional<StoreResult> RefuseEntry(const MovementEntry& e) {
    // Runs before any transaction, so a refusal writes nothing.
    if (e.count < kCountMin || e.count > kCountMax) return StockRefusal(StockCheck::CountOutOfRange, e.name);
    if (!core::StoredDate(e.date)) return StoreResult::Refusal(DateRefusalMessage(e.type));
    return std::nullopt;
}

// Nor a price or an amount whose cents are not exact, as the row would store them.
std::optional<StoreResult> RefuseAmounts(const MovementEntry& row) {
    // The price is checked before the amount, so a row with both out of range names only the price
    // box.
    if (!core::AmountInRange(row.price)) return StoreResult::Refusal(AmountRefusalMessage(row.type, AmountBox::Price));
    if (!core::AmountInRange(row.amount))
        return StoreResult::Refusal(AmountRefusalMessage(row.type, AmountBox::Amount));
    return std::nullopt;
}

}  // namespace

std::wstring StockCheckMessage(StockCheck check) {
    switch (check) {
        case StockCheck::Ok: return {};
        case StockCheck::CountOutOfRange: return L"数量超出范围 (-2147483648 至 2147483647), 未保存.";
        case StockCheck::StockOutOfRange: return L"库存量将超出范围 (-2147483648 至 2147483647), 未保存.";
        case StockCheck::ValueOutOfRange: return L"库存金额将" + core::AmountRangeText() + L", 未保存.";
    }
    return {};
}

std::wstring MaterialRangeText(const std::wstring& name, StockCheck check) {
    if (check == StockCheck::ValueOutOfRange) return L"材料「" + name + L"」的库存金额将" + core::AmountRangeText();
    // For example, 胶水 with CountOutOfRange gives 材料「胶水」有记录的数量超出范围 (-2147483648 至 2147483647). Any
    // other check except ValueOutOfRange takes the stock wording.
    return L"材料「" + name + L"」" +
           (check == StockCheck::CountOutOfRange ? L"有记录的数量超出范围" : L"的库存量将超出范围") +
           L" (-2147483648 至 2147483647)";
}

std::wstring AmountRefusalMessage(MovementType type, AmountBox box) {
    // The amount box is 总价 for either type. The price box is 单价 on a receipt and 存货单价 on an issue.
    const wchar_t* name = box == AmountBox::Amount        ? L"「总价」"
                          : type == MovementType::Receipt ? L"「单价」"
                                                          : L"「存货单价」";
    return name + core::AmountRangeText() + L", 未保存.";
}

std::wstring DateRefusalMessage(MovementType type) {
    return std::wstring(type == MovementType::Receipt ? L"「进货时间」" : L"「支出时间」") + core::DateRefusalText() +
           L", 未保存.";
}

std::optional<MaterialRow> FindMaterial(IDataConnection* conn, const std::wstring& name, HRESULT* hrOut) {
    auto rs = db::NewRecordset(core::Builder().Get());
    // When several materials share a name, the one with the lowest id1 is the one every posting
    // and reversal uses.
    HRESULT hr = db::Open(rs.Get(),
                          L"select id1, n_stock, f_sumprice, f_price from tstuff where s_name=? order by id1 limit 1",
                          conn, {name}, true);
    // hr is reported even when nothing is returned, so a failed query is not mistaken for a
    // missing material.
    if (hrOut) *hrOut = hr;
    if (FAILED(hr) || db::Eof(rs.Get())) return std::nullopt;
    return MaterialRow{db::GetInt(rs.Get(), L"id1"),
                       {db::GetInt(rs.Get(), L"n_stock"), db::GetReal(rs.Get(), L"f_sumprice"),
                        db::GetReal(rs.Get(), L"f_price")}};
}

Posted PostedMovementsOf(IDataConnection* conn, const std::wstring& name, HRESULT* hrOut) {
    auto rs = db::NewRecordset(core::Builder().Get());
    const HRESULT hr = db::Open(rs.Get(), L"select n_type, n_count, f_sumprice from tcost where s_name=? order by id1",
                                conn, {name}, true);
    if (hrOut) *hrOut = hr;
    std::vector<MovementEffect> all;
    // Every movement of that name is gathered in id1 order, then FiguresOfAll posts them all onto
    // zero figures.
    for (; SUCCEEDED(hr) && !db::Eof(rs.Get()); db::Next(rs.Get())) all.push_back(EffectOf(rs.Get()));
    if (FAILED(hr)) return {};
    return FiguresOfAll(all);
}

StoreResult SaveNewMovement(IDataConnection* conn, const MovementEntry& e, const std::wstring& user,
                            const std::wstring& stamp) {
    // Both checks run before the transaction, so a refused entry never opens one.
    if (auto refused = RefuseEntry(e)) return *refused;
    if (auto refused = RefuseAmounts(e)) return *refused;
    return core::InOneTransaction(conn, kWriteFailed, [&] {
        HRESULT hr = S_OK;
        // Read inside the transaction, so the figures posted onto are the ones the update below
        // replaces.
        const std::optional<MaterialRow> material = FindMaterial(conn, e.name, &hr);
        if (FAILED(hr)) return DbFailure(hr);
        std::optional<Posted> posted;
        if (material) {
            // Posting is computed before the insert, so a stock or value out of range refuses the
            // save with no row inserted. With no material of that name, the movement is still
            // inserted but moves no stock.
            posted = PostMovement(material->figures, {e.type, e.count, e.amount});
            if (!posted->ok()) return StockRefusal(posted->check, e.name);
        }

        db::ValueList values = EntryValues(e);
        // Creator and creation time go last, matching s_adder and s_addtime at the end of both
        // column lists.
        values.emplace_back(user);
        values.emplace_back(stamp);
        const std::wstring columns =
            e.type == MovementType::Receipt
                ? L"s_billno, s_name, n_type, f_price, n_count, f_sumprice, s_supplier, s_man, "
                  L"s_date, s_memo, s_adder, s_addtime"
                : L"s_billno, s_name, n_type, f_price, n_count, f_sumprice, s_man, s_date, "
                  L"s_memo, s_adder, s_addtime";
        // One placeholder per value: 12 for a receipt, 11 for an issue.
        hr = db::Execute(
            conn, L"insert into tcost (" + columns + L") values (" + sql::Placeholders(values.size()) + L")", values);
        if (FAILED(hr)) return DbFailure(hr);
        StoreResult out{StoreResult::Done};
        out.id = db::LastInsertId(conn);
        if (posted) {
            hr = WriteFigures(conn, *material, posted->figures);
            if (FAILED(hr)) return DbFailure(hr);
        }
        out.unposted = material ? 0 : 1;
        return out;
    });
}

// Unlike a new save, the amount check waits until an issue has been repriced, because the row
// written may not carry the entry's price and amount.
StoreResult SaveMovementEdit(IDataConnection* conn, int64_t id, const MovementEntry& e) {
    if (auto refused = RefuseEntry(e)) return *refused;
    return core::InOneTransaction(conn, kWriteFailed, [&] {
        HRESULT hr = S_OK;
        const std::optional<StoredMovement> old = ReadMovement(conn, id, hr);
        if (FAILED(hr)) return DbFailure(hr);
        // The row is gone. The edit reports Gone with its id and writes nothing.
        if (!old) {
            StoreResult gone{StoreResult::Gone};
            gone.id = id;
            return gone;
        }

        // The stored movement comes off the material it names, the new one goes
        // onto the material it names: one and the same in every edit the editor
        // allows, so the stock moves by the difference and is repriced once.
        // An issue is priced here, from what it stored and the material's
        // figures at this moment, whatever the page showed.
        MovementEntry row = e;
        std::vector<std::pair<MaterialRow, StockFigures>> writes;
        // Same name means one material, so RepostMovement takes the old effect off and puts the
        // new one on in a single computation.
        if (old->name == e.name) {
            const std::optional<MaterialRow> m = FindMaterial(conn, e.name, &hr);
            if (FAILED(hr)) return DbFailure(hr);
            // Only an issue that stays an issue is repriced. EditedIssue gets the stored count,
            // price and amount, the new count, and the material's figures, or null when no
            // material has that name.
            if (old->effect.type == MovementType::Issue && e.type == MovementType::Issue) {
                const IssuePricing priced = EditedIssue({old->effect.count, old->price, old->effect.amount}, e.count,
                                                        m ? &m->figures : nullptr);
                row.price = priced.price;
                row.amount = priced.amount;
            }
            // Checked on the row as it will be written, after any repricing.
            if (auto refused = RefuseAmounts(row)) return *refused;
            if (m) {
                Posted p = RepostMovement(m->figures, old->effect, {row.type, row.count, row.amount});
                if (!p.ok()) return StockRefusal(p.check, e.name);
                writes.emplace_back(*m, p.figures);
            }
        } else {
            // Renamed: the old effect comes off the old name's material and the new one goes onto
            // the new name's material, each only if that material exists.
            if (auto refused = RefuseAmounts(e)) return *refused;
            if (auto m = FindMaterial(conn, old->name, &hr)) {
                Posted p = ReverseMovement(m->figures, old->effect);
                if (!p.ok()) return StockRefusal(p.check, old->name);
                writes.emplace_back(*m, p.figures);
            }
            // If the lookup of the old material failed, the second lookup is skipped and the
            // failure is returned just below.
            if (SUCCEEDED(hr)) {
                if (auto m = FindMaterial(conn, e.name, &hr)) {
                    Posted p = PostMovement(m->figures, {e.type, e.count, e.amount});
                    if (!p.ok()) return StockRefusal(p.check, e.name);
                    writes.emplace_back(*m, p.figures);
                }
            }
        }
        if (FAILED(hr)) return DbFailure(hr);

        // Writes the row, repriced where it is an issue, not the entry. An issue's set list has no
        // s_supplier, so storing an issue leaves that column as the row held it.
        db::ValueList values = EntryValues(row);
        values.emplace_back(static_cast<long long>(id));
        const std::wstring sets = e.type == MovementType::Receipt
                                      ? L"s_billno=?, s_name=?, n_type=?, f_price=?, n_count=?, f_sumprice=?, "
                                        L"s_supplier=?, s_man=?, s_date=?, s_memo=?"
                                      : L"s_billno=?, s_name=?, n_type=?, f_price=?, n_count=?, f_sumprice=?, s_man=?, "
                                        L"s_date=?, s_memo=?";
        hr = db::Execute(conn, L"update tcost set " + sets + L" where id1=?", values);
        // Material rows are written in the order they were found, old before new on a rename. The
        // loop stops at the first failure.
        for (size_t i = 0; SUCCEEDED(hr) && i < writes.size(); ++i)
            hr = WriteFigures(conn, writes[i].first, writes[i].second);
        if (FAILED(hr)) return DbFailure(hr);
        StoreResult out{StoreResult::Done};
        out.id = id;
        // 1 when no material row was written, that is, the edit moved no stock.
        out.unposted = writes.empty() ? 1 : 0;
        return out;
    });
}

StoreResult DeleteMovements(IDataConnection* conn, const std::vector<int64_t>& ids) {
    return core::InOneTransaction(conn, L"", [&] { return DeleteMovementsIn(conn, ids); });
}

StoreResult DeleteMovementsIn(IDataConnection* conn, const std::vector<int64_t>& ids) {
    auto fail = [](std::wstring why) { return StoreResult::Failure(std::move(why)); };
    auto refuse = [](std::wstring why) { return StoreResult::Refusal(std::move(why)); };

    // Each movement as stored, read by its id before it goes: what is
    // reversed is what the table held, not what a grid showed.
    std::vector<StoredMovement> gone;
    // Ids go in slices of sql::kInSlice, each with its own select and delete, so no statement gets
    // more placeholders than that. The last slice takes what is left.
    for (size_t first = 0; first < ids.size(); first += sql::kInSlice) {
        const size_t n = std::min(sql::kInSlice, ids.size() - first);
        db::ValueList values;
        for (size_t i = 0; i < n; ++i) values.emplace_back(static_cast<long long>(ids[first + i]));
        const std::wstring in = L" where id1 in (" + sql::Placeholders(n) + L")";
        auto rs = db::NewRecordset(core::Builder().Get());
        HRESULT hr = db::Open(rs.Get(), L"select id1, n_type, s_name, n_count, f_sumprice from tcost" + in + L" order by id1",
                              conn, values, true);
        if (FAILED(hr)) return fail(db::ErrorText(hr));
        // Marks where this slice's rows start, so the delete count below is compared with this
        // slice's reads alone.
        const size_t before = gone.size();
        for (; !db::Eof(rs.Get()); db::Next(rs.Get()))
            gone.push_back({db::GetInt(rs.Get(), L"id1"), db::GetText(rs.Get(), L"s_name"), EffectOf(rs.Get())});
        long deleted = 0;
        hr = db::Execute(conn, L"delete from tcost" + in, values, &deleted);
        if (FAILED(hr)) return fail(db::ErrorText(hr));
        // Only rows actually deleted are reversed: what was read is what went.
        if (static_cast<size_t>(deleted) != gone.size() - before) return refuse(L"记录在删除时已被改动, 请重新查询.");
    }

    // Several movements of one material accumulate on its row, each from the
    // figures the one before left; the row is written once.
    std::map<std::wstring, std::vector<const StoredMovement*>> byMaterial;
    // Materials keep the order in which their first movement was read, not the map's name order.
    std::vector<std::wstring> order;
    for (const StoredMovement& m : gone) {
        auto& list = byMaterial[m.name];
        if (list.empty()) order.push_back(m.name);
        // These pointers into gone stay valid because gone no longer changes after the reading
        // loop.
        list.push_back(&m);
    }
    StoreResult out{StoreResult::Done};
    for (const std::wstring& name : order) {
        HRESULT hr = S_OK;
        const std::optional<MaterialRow> material = FindMaterial(conn, name, &hr);
        if (FAILED(hr)) return fail(db::ErrorText(hr));
        const auto& list = byMaterial[name];
        if (!material) {
            // Every movement of a missing material counts as unposted. Those rows stay deleted.
            out.unposted += static_cast<int64_t>(list.size());
            continue;
        }
        StockFigures figures = material->figures;
        for (const StoredMovement* m : list) {
            // Each reversal starts from the figures the previous one left, and only the final
            // figures are written.
            Posted p = ReverseMovement(figures, m->effect);
            // An out-of-range reversal stops the delete. Earlier slices and materials may already
            // be written, so the caller must roll back.
            if (!p.ok()) return refuse(MaterialRangeText(name, p.check) + L".");
            figures = p.figures;
        }
        hr = WriteFigures(conn, *material, figures);
        if (FAILED(hr)) return fail(db::ErrorText(hr));
    }
    // Each slice's delete count matched its reads, so this equals the rows deleted. Ids that name
    // no row add nothing.
    out.deleted = static_cast<int64_t>(gone.size());
    return out;
}

}  // namespace tavrin::stock
