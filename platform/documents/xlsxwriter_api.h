#pragma once

#include <xlsxwriter.h>

namespace velmora::documents {

// libxlsxwriter, loaded on first use with its own dependencies bound first. It comes with a
// system minizip whose exported names collide with the minizip inside QuaZip; linking both into
// one process would send one library's zip calls into the other's.
struct XlsxWriterApi {
    decltype(&::workbook_new) workbookNew;
    decltype(&::workbook_add_worksheet) workbookAddWorksheet;
    decltype(&::workbook_validate_sheet_name) workbookValidateSheetName;
    decltype(&::workbook_add_format) workbookAddFormat;
    decltype(&::workbook_close) workbookClose;
    decltype(&::format_set_bold) formatSetBold;
    decltype(&::format_set_pattern) formatSetPattern;
    decltype(&::format_set_bg_color) formatSetBgColor;
    decltype(&::format_set_num_format) formatSetNumFormat;
    decltype(&::worksheet_set_column) worksheetSetColumn;
    decltype(&::worksheet_write_string) worksheetWriteString;
    decltype(&::worksheet_write_number) worksheetWriteNumber;
    decltype(&::worksheet_write_datetime) worksheetWriteDatetime;
    decltype(&::worksheet_write_boolean) worksheetWriteBoolean;
    decltype(&::worksheet_freeze_panes) worksheetFreezePanes;
    decltype(&::worksheet_activate) worksheetActivate;
    decltype(&::lxw_strerror) strerror;
    decltype(&::format_set_font_color) formatSetFontColor;
    decltype(&::format_set_font_size) formatSetFontSize;
    decltype(&::worksheet_write_blank) worksheetWriteBlank;
};

// Throws DocumentWriteError when the library cannot be loaded.
const XlsxWriterApi& xlsxWriterApi();

} // namespace velmora::documents
