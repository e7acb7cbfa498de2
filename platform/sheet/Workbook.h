#pragma once
// The spreadsheet calls of the exports, over .xlsx files read and written by
// Package: open a workbook (or a copy of a template), take its first
// worksheet, set cells by address, save, close.
//
//   auto book = sheet::Workbook::OpenCopy(L"Temple\\BillMs.xlsx", target, &error);
//   if (!book) { /* error says why; nothing was written */ }
//   sheet::Worksheet* ws = book->FirstSheet();
//   ws->SetCell(L"A1", L"订单汇总表");
//   ws->SetCell(L"F20", 12.0);
//   if (!book->Save()) { /* book->LastError(); the target is untouched */ }
//   book->Close();
//
// Saving writes a temporary file beside the target and moves it over the
// target in one step, so the target is either the old file or the new one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sheet/Package.h"

namespace sheet {

class Workbook;

class Worksheet {
public:
    // Text always stays text, whatever it starts with.
    bool SetCell(std::wstring_view address, std::wstring_view text);
    bool SetCell(std::wstring_view address, const wchar_t* text) { return SetCell(address, std::wstring_view(text)); }
    bool SetCell(std::wstring_view address, const std::wstring& text) { return SetCell(address, std::wstring_view(text)); }
    bool SetCell(std::wstring_view address, double number);
    bool SetCell(std::wstring_view address, int number) { return SetCell(address, static_cast<double>(number)); }

    // The cell as stored (text in UTF-8), and its text as shown for text and
    // number cells ("" for an empty cell).
    CellValue Cell(std::wstring_view address) const;
    std::wstring Text(std::wstring_view address) const;
    std::wstring Name() const;

private:
    friend class Workbook;
    explicit Worksheet(Workbook& book) : book_(book) {}
    Workbook& book_;
};

class Workbook {
public:
    // Opens an existing workbook for editing in place.
    static std::unique_ptr<Workbook> Open(const std::wstring& path, std::wstring* error = nullptr);
    // Reads a template; Save() writes the filled copy to targetPath (replacing a
    // file of that name). A missing or damaged template fails here, before
    // anything is written.
    static std::unique_ptr<Workbook> OpenCopy(const std::wstring& templatePath, const std::wstring& targetPath,
                                              std::wstring* error = nullptr);

    Worksheet* FirstSheet();
    bool Save();
    bool SaveAs(const std::wstring& path);
    // Drops the workbook; unsaved values are lost. Later calls fail.
    void Close();

    const std::wstring& Path() const { return path_; }
    const std::wstring& LastError() const { return error_; }
    bool IsOpen() const { return open_; }

    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

private:
    friend class Worksheet;
    Workbook() : sheet_(*this) {}
    static std::unique_ptr<Workbook> Load(const std::wstring& readPath, const std::wstring& savePath,
                                          std::wstring& message);
    bool Fail(std::wstring message);
    bool Check(const Status& s);

    Package package_;
    Worksheet sheet_;
    std::wstring path_;
    std::wstring error_;
    bool open_ = false;
};

// Reads and writes whole files (wide paths). WriteFileAtomically writes a
// temporary file in the target's folder and renames it over the target; a
// target marked read-only is refused and kept. When it fails, the folder
// holds what it held before (a temporary file that cannot be removed is
// named in the failure).
Status ReadWholeFile(const std::wstring& path, std::string& bytes);
Status WriteFileAtomically(const std::wstring& path, std::string_view bytes);

// How WriteFileAtomically puts one piece of the bytes into its temporary file
// (`file` is the file's handle): as WriteFile does, true with `wrote` set, or
// false with the system's last error set. Empty, the default, is WriteFile
// itself; tests put one in that fails part-way, as a full disk does.
using WritePiece = std::function<bool(void* file, const char* data, unsigned long size, unsigned long* wrote)>;
void SetWritePiece(WritePiece piece);

}  // namespace sheet
