// velvora-xls FILE: the cells of the first worksheet of an Excel 97-2003 workbook,
// read with FreeXL and written to stdout. The program runs it as a process of its
// own because FreeXL crashes on some damaged files: then only this process ends.
//
// Output, one record after another (numbers in decimal, 0-based row and column):
//   "C <kind> <row> <column> <bytes>\n" and that many bytes of UTF-8, for each cell
//     with a value; kind I integer, F double ("%.17g"), S text, D date, T date and
//     time, H time (the last three in ISO form as FreeXL gives them);
//   "P\n" password-protected, "E <FreeXL error code>\n", "N\n" no worksheet;
//   "Z\n" at the end of a complete answer.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <freexl.h>

namespace {

void cell(char kind, unsigned row, unsigned column, const char *bytes)
{
    const size_t n = bytes ? std::strlen(bytes) : 0;
    std::printf("C %c %u %u %zu\n", kind, row, column, n);
    std::fwrite(bytes, 1, n, stdout);
}

int answer(const void *handle, const char *line)
{
    std::fputs(line, stdout);
    std::fputs("Z\n", stdout);
    // FreeXL wants its handle closed after a failed open too.
    if (handle)
        freexl_close(handle);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: velvora-xls FILE\n", stderr);
        return 2;
    }
    const void *handle = nullptr;
    const int rc = freexl_open(argv[1], &handle);
    unsigned int info = 0;
    if (handle && freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return answer(handle, "P\n");
    char line[64];
    if (rc != FREEXL_OK) {
        std::snprintf(line, sizeof line, "E %d\n", rc);
        return answer(handle, line);
    }
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return answer(handle, "N\n");
    const int selected = freexl_select_active_worksheet(handle, 0);
    if (selected != FREEXL_OK) {
        std::snprintf(line, sizeof line, "E %d\n", selected);
        return answer(handle, line);
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK) {
        // A damaged dimension record may claim more than an .xls sheet can hold.
        rows = std::min(rows, 65536u);
        columns = std::min<unsigned short>(columns, 256);
        for (unsigned int r = 0; r < rows && columns > 0; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                char number[40];
                switch (v.type) {
                case FREEXL_CELL_INT:
                    std::snprintf(number, sizeof number, "%d", v.value.int_value);
                    cell('I', r, c, number);
                    break;
                case FREEXL_CELL_DOUBLE:
                    std::snprintf(number, sizeof number, "%.17g", v.value.double_value);
                    cell('F', r, c, number);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell('S', r, c, v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell(v.type == FREEXL_CELL_DATE ? 'D' : v.type == FREEXL_CELL_TIME ? 'H' : 'T', r, c,
                         v.value.text_value);
                    break;
                default:
                    break;
                }
            }
        }
    }
    return answer(handle, "");
}
