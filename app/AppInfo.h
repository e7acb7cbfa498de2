#pragma once
// The product and its maker as the windows show them.
namespace tavrin::app {

constexpr const wchar_t* kProductName = L"印刷账务管理";
constexpr const wchar_t* kProductVersion = L"1.0";
// The main window's title: the product's name and version.
constexpr const wchar_t* kMainTitle = L"印刷账务管理 TavrinAccount 1.0";
constexpr const wchar_t* kLoginTitle = L"用户登录 - 印刷账务管理";
constexpr const wchar_t* kNoticeTitle = L"使用协议";

// The maker. The web address is the status bar's first text and the about
// box's and the notice's link; the domain is a reserved example name.
constexpr const wchar_t* kMakerName = L"塔夫林软件工作室";
constexpr const wchar_t* kMakerWeb = L"http://www.tavrin.example/";
constexpr const wchar_t* kMakerMail = L"support@tavrin.example";
constexpr const wchar_t* kMakerPhone = L"0000-00000000";
constexpr const wchar_t* kMakerFax = L"0000-00000001";
constexpr const wchar_t* kMakerMessenger = L"QQ 000000000";
constexpr const wchar_t* kMakerAddress = L"中国 · 示例市 示例路 1 号";

// The usage agreement shipped beside the program, relative to AppPath.
constexpr const wchar_t* kAgreementFile = L"版权声明\\版权声明.txt";

}  // namespace tavrin::app
