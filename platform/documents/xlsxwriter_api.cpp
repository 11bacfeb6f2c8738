#include "platform/documents/xlsxwriter_api.h"

#include "platform/documents/xlsx_writer.h"

#include <dlfcn.h>
#include <optional>

namespace velmora::documents {

namespace {

template <typename Function>
void resolve(void* library, Function& target, const char* name, bool& complete) {
    target = reinterpret_cast<Function>(dlsym(library, name));
    complete = complete && target;
}

// Deep binding makes the library look up its own dependencies before anything already loaded,
// so its zip calls reach the system minizip. Loaded through dlmopen into the process's own
// namespace, which is dlopen with the same flags: AddressSanitizer's dlopen refuses deep binding
// outright, since a library bound to the C library's allocator could free memory the sanitizer
// handed out. This one cannot: it and its minizip free only what they allocated themselves (their
// only other allocations are the C library's FILEs, which the C library frees), and we never free
// what it returns. So the sanitized tests run the very loading the product uses. Never unloaded.
std::optional<XlsxWriterApi> load() {
    void* library =
        dlmopen(LM_ID_BASE, VELMORA_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!library)
        return std::nullopt;
    XlsxWriterApi api{};
    bool complete = true;
    resolve(library, api.workbookNew, "workbook_new", complete);
    resolve(library, api.workbookAddWorksheet, "workbook_add_worksheet", complete);
    resolve(library, api.workbookValidateSheetName, "workbook_validate_sheet_name", complete);
    resolve(library, api.workbookAddFormat, "workbook_add_format", complete);
    resolve(library, api.workbookClose, "workbook_close", complete);
    resolve(library, api.formatSetBold, "format_set_bold", complete);
    resolve(library, api.formatSetPattern, "format_set_pattern", complete);
    resolve(library, api.formatSetBgColor, "format_set_bg_color", complete);
    resolve(library, api.formatSetNumFormat, "format_set_num_format", complete);
    resolve(library, api.worksheetSetColumn, "worksheet_set_column", complete);
    resolve(library, api.worksheetWriteString, "worksheet_write_string", complete);
    resolve(library, api.worksheetWriteNumber, "worksheet_write_number", complete);
    resolve(library, api.worksheetWriteDatetime, "worksheet_write_datetime", complete);
    resolve(library, api.worksheetWriteBoolean, "worksheet_write_boolean", complete);
    resolve(library, api.worksheetFreezePanes, "worksheet_freeze_panes", complete);
    resolve(library, api.worksheetActivate, "worksheet_activate", complete);
    resolve(library, api.strerror, "lxw_strerror", complete);
    resolve(library, api.formatSetFontColor, "format_set_font_color", complete);
    resolve(library, api.formatSetFontSize, "format_set_font_size", complete);
    resolve(library, api.worksheetWriteBlank, "worksheet_write_blank", complete);
    if (!complete)
        return std::nullopt;
    return api;
}

} // namespace

const XlsxWriterApi& xlsxWriterApi() {
    static const std::optional<XlsxWriterApi> api = load();
    if (!api)
        throw DocumentWriteError("the XLSX writing library could not be loaded");
    return *api;
}

} // namespace velmora::documents
