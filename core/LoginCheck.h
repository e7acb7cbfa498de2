#pragma once
// Who may log in: the built-in "admin" against tset's AdminPass, every other
// name against its toperator row. The login window asks here; the account
// editor and the settings window store what is checked here.
#include <string>
#include <string_view>

namespace tavrin::core {

enum class LoginCheck {
    UnknownName,    // no account of that name
    WrongPassword,  // "口令不正确"
    Admitted,
};

struct LoginAnswer {
    LoginCheck check = LoginCheck::UnknownName;
    bool administrator = false;  // the name typed was "admin"
    std::wstring user;           // who was admitted: "admin" or the account's stored name
};

// Checks a name and a password as typed, on the program's connection. The
// administrator's password counts exactly as typed; an account's name and
// password count without the blanks round them (TrimBlanks), as the account
// editor stores them. A password still kept in the clear is replaced by its
// hash once it has matched.
LoginAnswer CheckLogin(std::wstring_view typedName, std::wstring_view typedPassword);

}  // namespace tavrin::core
