#include "platform/documents/xlsxwriter_api.h"

#include "platform/documents/xlsx_writer.h"

#include <QLibrary>
#include <optional>

namespace velmora::documents {

namespace {

template <typename Function>
void resolve(QLibrary& library, Function& target, const char* name, bool& complete) {
    target = reinterpret_cast<Function>(library.resolve(name));
    complete = complete && target;
}

std::optional<XlsxWriterApi> load() {
    static QLibrary library(QStringLiteral(VELMORA_XLSXWRITER_LIBRARY));
    library.setLoadHints(QLibrary::DeepBindHint);
    if (!library.load())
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
