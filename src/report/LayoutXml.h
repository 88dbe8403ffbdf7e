#pragma once

// The XML form of layout files (".fr3"): reading into the model and writing it back.

#include "report/Layout.h"

#include <QByteArray>
#include <QString>

namespace kv::report {

// The text of a layout file: its declared encoding (UTF-8 when none is declared),
// where any byte sequence that is not valid UTF-8 is read as Windows-1252, as
// files written by office programs on Windows sometimes contain.
QString decodeLayoutText(const QByteArray &data);

// Reads a layout from the file's bytes; on failure *layout is empty and *reason
// says why in Turkish (without the file name).
bool readLayout(const QByteArray &data, Layout *layout, QString *reason);

// Reads a layout file. A missing file is no error: the layout stays empty and
// true comes back. Any other failure gives false and a Turkish *error naming the file.
bool loadLayoutFile(const QString &path, Layout *layout, QString *error);

// The XML form of the layout, UTF-8.
QByteArray writeLayout(const Layout &layout);
bool saveLayoutFile(const Layout &layout, const QString &path, QString *error);

// Numbers as the files write them: a decimal comma, sometimes a point or an exponent.
double parseNumber(const QString &text, double fallback = 0);
int parseInt(const QString &text, int fallback = 0); // whole part, held within int
QString numberText(double value);

} // namespace kv::report
