#pragma once

#include <xlsxwriter.h>

namespace TessaryQCon {

// The calls of libxlsxwriter that the spreadsheet export makes. The library
// is loaded on the first export: linked into the program, it and the zip and
// crypto libraries it needs would load, and be relocated, before the first
// window.
struct LibXlsxWriter {
    decltype(&workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&workbook_add_format) workbookAddFormat = nullptr;
    decltype(&format_set_num_format) formatSetNumFormat = nullptr;
    decltype(&worksheet_write_string) worksheetWriteString = nullptr;
    decltype(&workbook_close) workbookClose = nullptr;
};

// The library's calls, loaded once; nullptr when it or one of them cannot
// be loaded.
const LibXlsxWriter* libXlsxWriter();

}  // namespace TessaryQCon
