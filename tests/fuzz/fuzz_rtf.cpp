// libFuzzer entry: the RTF reader takes any bytes, and whatever it reads the
// writer writes so that it reads back to the same text.

#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QByteArray>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    kv::readRtf(input, &doc);
    QTextDocument back;
    kv::readRtf(kv::writeRtf(&doc), &back);
    if (back.toPlainText() != doc.toPlainText()) {
        std::fputs("written RTF reads back to other text\n", stderr);
        std::abort();
    }
    return 0;
}
