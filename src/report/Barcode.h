#pragma once

// Barcode objects drawn with zint: the layout's BarType names (EAN-13, EAN-8, UPC,
// Code 128, Code 39, 2 of 5, Codabar, QR, Data Matrix, PDF417, Aztec...) turned into
// page items, so that the preview, the images and the PDF all show the same symbol.

#include "report/Layout.h"
#include "report/PreparedPage.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace kv::report {

// Appends the items that draw value as o's barcode within rect (page units): bars and
// modules as filled boxes, the human-readable text as text (as an image when rotated).
// Honours BarType, Rotation (quarter turns, counter-clockwise), Zoom (the narrowest bar
// in layout units, never wider than fits), AutoSize="False" (the symbol fills the
// width), ShowText (where the symbology has a human-readable text) and ColorBar;
// two-dimensional and stacked symbols fill the rectangle with square modules.
// Symbologies that end in a check digit (EAN, UPC, ITF-14) work it out themselves
// unless CalcCheckSum="False": the value is then the digits before it, and a value of
// full length has its last digit replaced; with it off, the value is taken as it is.
// UPC-E may carry the number system its bar type names in front.
// An empty value draws nothing and gives "". A value the symbology cannot encode, or a
// BarType zint has no symbology for, draws a short Turkish note with the value in the
// rectangle (and a thin frame where o has none) and returns the reason in Turkish,
// without the value.
QString appendBarcode(const ReportObject &o, const QString &value, const QRectF &rect,
                      std::vector<PreparedItem> &items);

} // namespace kv::report
