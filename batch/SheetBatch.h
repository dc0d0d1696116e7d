#pragma once
// Batch generation onto a label sheet: every row with a name becomes a label
// (its symbol, and its caption under it) of one PDF (LabelSheet.h), written
// page by page into a file that gets its name only when it is whole.

#include "BatchCore.h"
#include "LabelSheet.h"

struct SheetRequest {
    SheetLayout layout;
    SymbolStyle style;   // colours, quiet zone, caption font
    char level = 'Q';
    CaptionSource captions = CaptionSource::Column;
    bool verify = true;  // every label read back as printed at 300 DPI
};

// Writes the sheet to path (file-system form), replacing a file there unless
// it is one of the inputs. Rows the encoder refuses fail alone, named by line;
// labels that do not read back are listed as unverified ("第 N 行（name）：
// warning"); written counts the labels. A layout that cannot be printed, or a
// file that cannot be written, fails the whole run (stopped says why).
BatchOutcome generateSheet(const RowSource& rows, int total, const std::string& path, const SheetRequest& request,
                           const Progress& progress, const std::set<files::FileId>& inputs = {});
