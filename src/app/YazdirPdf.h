#pragma once

#include <QStringList>

namespace kv::yazdirPdf {

// velvora --yazdir-pdf TEKLIF_NO DOSYA.pdf --firma KOD --kullanici AD [--sifre-girdiden]
// Signs in through the sign-in window's own checks (the password from a line of standard
// input, or VELVORA_SIFRE; never the command line), opens the current quotation of that
// number as "Teklif İncele" does and prints it with the shipped standard quotation
// layout, Rapor/Standart_Teklif.fr3 of the program folder, into a PDF file. No window
// is shown; messages go to standard error. For scripts, and to check an installation.
bool requested(const QStringList &arguments);
// The exit code: 0 printed, 1 failed (the reason on standard error), 2 wrong usage.
int run(const QStringList &arguments);

} // namespace kv::yazdirPdf
