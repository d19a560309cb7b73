#include "controls/query/results/xlsxwriterondemand.h"

#include <dlfcn.h>

#include <optional>
#include <type_traits>

namespace TessaryQCon {

namespace {

std::optional<LibXlsxWriter> load()
{
    // The name the program was built against (its ABI version).
    void* library = ::dlopen(TESSARY_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    LibXlsxWriter calls;
    bool complete = true;
    const auto resolve = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
        complete = complete && call;
    };
    resolve(calls.workbookNewOpt, "workbook_new_opt");
    resolve(calls.workbookAddWorksheet, "workbook_add_worksheet");
    resolve(calls.workbookAddFormat, "workbook_add_format");
    resolve(calls.formatSetNumFormat, "format_set_num_format");
    resolve(calls.worksheetWriteString, "worksheet_write_string");
    resolve(calls.workbookClose, "workbook_close");
    // The library stays loaded for the program's life: the calls point into it.
    return complete ? std::optional<LibXlsxWriter>(calls) : std::nullopt;
}

}  // namespace

const LibXlsxWriter* libXlsxWriter()
{
    static const std::optional<LibXlsxWriter> calls = load();
    return calls ? &*calls : nullptr;
}

}  // namespace TessaryQCon
