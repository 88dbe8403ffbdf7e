#pragma once

// What a prepared page holds: positioned items in layout units (pixels at 96 dpi)
// from the paper's top-left corner, ready to be painted at any resolution. The
// renderer makes them; PreparedReport paints, exports and stores them.

#include "report/Layout.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextDocument;
class QFont;

namespace kv::report {

// A stretch of text with its own character format (bold, colour... from HTML tags).
struct TextRun
{
    int start = 0;
    int length = 0;
    int style = 0;      // Font::Style flags
    unsigned color = 0; // 0xAARRGGBB; 0 = the text's colour
    int script = 0;     // 0 normal, 1 subscript, 2 superscript
    bool operator==(const TextRun &) const = default;
};

struct TextBlock
{
    QString text; // lines separated by '\n'
    QList<TextRun> runs;
    Font font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double lineSpacing = 2;
    double gapX = 2;
    double gapY = 1;
};

struct PreparedItem
{
    enum Kind : quint8 { Box, Text, Line, Shape, Image, Rich };
    Kind kind = Box;
    QRectF rect;
    // Box and Shape
    unsigned fill = 0; // 0xAARRGGBB, 0 = none
    Frame frame;
    int shape = 0; // 0 rectangle, 1 round rectangle, 2 ellipse, 3 triangle, 4 diamond, 5/6 diagonals
    // Line
    QPointF p1, p2;
    // Text
    TextBlock text;
    // Image: drawn into imageRect, clipped to rect
    QImage image;
    QRectF imageRect;
    // Rich text, laid out to the rect's width less the gaps
    std::shared_ptr<QTextDocument> document;
    double gapX = 2;
    double gapY = 1;
};

struct PreparedPageData
{
    QSizeF sizeMm;
    std::vector<PreparedItem> items;
};

// The device all text is laid out against (96 dpi), so that measuring and painting
// at any resolution agree.
QPaintDevice *layoutDevice();
QFont qtFont(const Font &font);
// Height of the laid-out text within the given width (gaps not included).
double textHeight(const TextBlock &block, double width);
double textNaturalWidth(const TextBlock &block);
void paintItem(QPainter *painter, const PreparedItem &item);
// Memo text with HTML tags (b, i, u, s, sub, sup, font color, br) into text and runs.
void parseHtmlText(const QString &html, QString *text, QList<TextRun> *runs);

} // namespace kv::report
