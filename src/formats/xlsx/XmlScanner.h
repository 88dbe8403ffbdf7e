#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

// A forward-only XML reader over UTF-8 bytes for the large parts of a workbook (the
// worksheets and the shared strings), where QXmlStreamReader's UTF-16 tokenizer
// costs more than the rest of an import. It checks that tags nest and close,
// that references are known and that there is one root; a document type
// declaration is refused (workbooks have none). Namespaces are not resolved:
// names compare by their local part, as the readers of the other parts do.
class XmlScanner
{
public:
    enum Token
    {
        StartElement,
        EndElement, // also right after the start of an empty element (<c/>)
        Characters, // text or a CDATA section
        EndDocument,
        Invalid, // see errorString()
    };

    explicit XmlScanner(QByteArrayView data) : m_data(data) {}

    Token next();

    // The local name of the element just started or ended ("c" for <x:c>).
    QByteArrayView name() const { return m_name; }
    bool isNamed(std::string_view localName) const
    {
        return std::string_view(m_name.data(), static_cast<size_t>(m_name.size())) == localName;
    }
    // An attribute of the element just started by its name as written, undecoded;
    // empty when it has none. Workbooks' structural attributes (r, s, t) hold no
    // references.
    QByteArrayView attribute(QByteArrayView qualifiedName) const;
    // Appends the text of the Characters token as UTF-8, references replaced and line
    // ends made "\n" as XML reads them; false (and Invalid from then on) for an
    // unknown or malformed reference.
    bool appendText(QByteArray &out);

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qint64 lineNumber() const; // of the place reached, from 1

private:
    Token fail(const QString &why);
    Token startTag();
    Token endTag();
    bool skipPast(QByteArrayView end);
    void skipSpace();
    QByteArrayView readName();

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_cdata = false;
    bool m_pendingEnd = false; // an empty element's end comes with the next call
    bool m_rootSeen = false;
    std::vector<QByteArrayView> m_open; // qualified names of the open elements
    std::vector<std::pair<QByteArrayView, QByteArrayView>> m_attributes;
    QString m_error;
};

} // namespace kv
