/*
 * Finds the stored password for a typed name: the AdminPass row of tset for the administrator, the
 * matching toperator row otherwise. It checks the password with VerifyPassword and, on a
 * plain-text match, writes the hash back before admitting.
 */
#include "core/LoginCheck.h"

#include "core/Connection.h"
#include "core/Password.h"

namespace tavrin::core {

LoginAnswer CheckLogin(std::wstring_view typedName, std::wstring_view typedPassword) {
    LoginAnswer answer;
    IDataConnection* conn = DbConnection().Get();
    auto rs = db::NewRecordset(Builder().Get());
    const std::wstring name = TrimBlanks(typedName);
    answer.administrator = IsAdministrator(name);
    // The administrator's password counts exactly as typed, blanks included.
    const std::wstring password = answer.administrator ? std::wstring(typedPassword) : TrimBlanks(typedPassword);

    std::wstring stored;
    if (answer.administrator) {
        // Without the row no password is right.
        answer.check = LoginCheck::WrongPassword;
        if (FAILED(db::Open(rs.Get(), L"select * from tset where keyword='AdminPass'", conn, {}, true)) ||
            db::Eof(rs.Get()))
            return answer;
        stored = db::GetText(rs.Get(), L"memo1");
    } else {
        // For an ordinary name, a failed query or a missing row leaves the answer at UnknownName.
        if (FAILED(db::Open(rs.Get(), L"select * from toperator where s_name=?", conn, {name}, true)) ||
            db::Eof(rs.Get()))
            return answer;
        stored = db::GetText(rs.Get(), L"s_password");
    }

    const PasswordCheck check = VerifyPassword(password, stored);
    if (check == PasswordCheck::Wrong) {
        answer.check = LoginCheck::WrongPassword;
        return answer;
    }
    if (check == PasswordCheck::MatchLegacyPlain) {
        // An empty hash skips the rewrite, yet the login is still admitted and the plain text
        // stays for the next check.
        if (std::wstring hash = HashPassword(password); !hash.empty()) {
            if (answer.administrator)
                db::Execute(conn, L"update tset set memo1=? where keyword='AdminPass'", {hash});
            else
                db::Execute(conn, L"update toperator set s_password=? where id1=?", {hash, db::GetInt(rs.Get(), L"id1")});
        }
    }
    answer.check = LoginCheck::Admitted;
    // The user is the account's name read from the same row that held the password.
    answer.user = answer.administrator ? std::wstring(L"admin") : db::GetText(rs.Get(), L"s_name");
    return answer;
}

}  // namespace tavrin::core
