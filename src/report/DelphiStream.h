#pragma once

// The binary property streams that the format keeps hex-encoded in PropData
// attributes (the Delphi component streaming format): embedded pictures, the
// rich text of rich objects and, in the old flavour, the report's dataset list.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace kv::report::delphi {

struct Value;
using Properties = std::vector<std::pair<QString, Value>>;

struct Value
{
    enum Type : quint8 {
        Null = 0, List = 1, Int8 = 2, Int16 = 3, Int32 = 4, Extended = 5, String = 6, Ident = 7,
        False = 8, True = 9, Binary = 10, Set = 11, LString = 12, Nil = 13, Collection = 14,
        Single = 15, Currency = 16, Date = 17, WString = 18, Int64 = 19, Utf8String = 20, Double = 21
    };
    Type type = Null;
    qint64 integer = 0;
    double number = 0;
    QString text;                 // strings, identifiers, set members joined by ','
    QByteArray bytes;             // binary data
    std::vector<Value> list;      // list items
    std::vector<Properties> items; // collection items
};

// Reads properties until the end of the data or a terminating null; nullopt when
// the data is not such a stream. Never reads past the data, however it is damaged.
std::optional<Properties> readProperties(const QByteArray &data);

// A stream of one binary property (what PropData holds for pictures and rich text).
QByteArray writeBinaryProperty(const QString &name, const QByteArray &bytes);

// The image file inside a picture's PropData: "Data" (graphic class name, then the
// graphic's own data), or in the cross-platform flavour the bitmap itself under the
// name of its format ("PNG"); empty when there is none.
QByteArray pictureFromPropData(const QByteArray &propData);
QByteArray pictureToPropData(const QByteArray &image);
// The graphic class named before the picture in "Data" (TPNGObject, TJPEGImage...);
// empty when there is none.
QString pictureClassName(const QByteArray &propData);
// The cross-platform flavour's form: the image under the name of its format ("PNG";
// that edition itself writes and reads only PNG, see Engine::save).
QByteArray bitmapToPropData(const QByteArray &image);

// The RTF document of a rich object's PropData ("RichEdit").
QByteArray richTextFromPropData(const QByteArray &propData);
QByteArray richTextToPropData(const QByteArray &rtf);

// Every string held anywhere in the value tree of one property, in order.
QStringList strings(const Properties &props, const QString &property);

} // namespace kv::report::delphi
