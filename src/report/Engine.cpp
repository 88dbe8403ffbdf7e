/*
 * Turns a layout and the data sources bound to its dataset names into a prepared report. Sources
 * are bound and a layout loaded, in either order, before prepare(), which hands both to a Renderer
 * and works with them as they are at that moment. The sources are shared with the caller, and
 * rendering moves their current rows, so prepare() notes the rows beforehand and puts them back
 * however it ends. Loading and saving go through the layout file functions and keep the file name
 * in step.
 */
#include "report/Engine.h"

#include "report/LayoutXml.h"
#include "report/PreparedPage.h"
#include "report/Renderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// A script that does something: anything beyond an empty "begin end." and
// empty procedures.
bool scriptDoesSomething(const QString &script)
{
    QString s = script;
    static const QRegularExpression comments(uR"re(\{[^}]*\}|\(\*.*?\*\)|//[^\n]*)re"_s,
                                             QRegularExpression::DotMatchesEverythingOption);
    // Comments go first, so that a procedure with nothing but a remark in its body matches the
    // pattern for empty ones.
    s.remove(comments);
    static const QRegularExpression emptyProcedure(
        uR"re(\bprocedure\s+\w+\s*(\([^)]*\))?\s*;\s*begin\s+end\s*;)re"_s,
        QRegularExpression::CaseInsensitiveOption);
    s.remove(emptyProcedure);
    // With all white space gone, one comparison covers every way of spacing "begin end.". Anything
    // else left over, such as a variable declaration, counts as doing something.
    s.remove(QRegularExpression(uR"re(\s+)re"_s));
    return !s.isEmpty() && s.compare(u"beginend."_s, Qt::CaseInsensitive) != 0;
}

// Pictures in other formats as PNG; what no decoder reads stays as it is.
void picturesAsPng(Layout &layout)
{
    const auto asPng = [](QByteArray &picture) {
        if (picture.isEmpty() || picture.startsWith("\x89PNG"))
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Encoded into a separate buffer, so the picture is replaced only once the whole
        // conversion has succeeded.
        if (QImage::fromData(picture).save(&buffer, "PNG"))
            picture = png;
    };
    const auto convert = [&](std::vector<ReportObject> &objects) {
        for (ReportObject &o : objects)
            asPng(o.picture);
    };
    for (Page &p : layout.pages) {
        asPng(p.backPicture);
        for (Band &b : p.bands)
            convert(b.objects);
        convert(p.objects);
    }
}

} // namespace

Engine::Engine() = default;
Engine::~Engine() = default;

void Engine::bind(const QString &name, std::shared_ptr<DataSource> source)
{
    // Names that differ only in case or outer spaces share one key: " Orders " and "ORDERS" are
    // the same binding, and the later one replaces the earlier. Binding a null source removes the
    // name.
    const QString key = name.trimmed().toCaseFolded();
    if (!source) {
        m_sources.remove(key);
        m_boundNames.remove(key);
        return;
    }
    m_sources.insert(key, std::move(source));
    m_boundNames.insert(key, name.trimmed());
}

void Engine::bind(const QString &name, kv::Dataset *dataset)
{
    // A null dataset becomes a null source, which unbinds the name.
    bind(name, dataset ? std::make_shared<DatasetSource>(dataset) : std::shared_ptr<DataSource>());
}

std::shared_ptr<DataSource> Engine::source(const QString &name) const
{
    return m_sources.value(name.trimmed().toCaseFolded());
}

QStringList Engine::boundNames() const
{
    QStringList names = m_boundNames.values();
    names.sort(Qt::CaseInsensitive);
    return names;
}

void Engine::setVariableResolver(std::function<std::optional<QVariant>(const QString &)> resolver)
{
    m_resolver = std::move(resolver);
}

void Engine::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

bool Engine::load(const QString &path, QString *error)
{
    // Forgotten before loading, so after a failed load no earlier name remains that a later save
    // could go to.
    m_fileName.clear();
    const bool ok = loadLayoutFile(path, &m_layout, error);
    if (ok && QFileInfo::exists(path))
        m_fileName = path;
    return ok;
}

void Engine::clear()
{
    m_layout.clear();
    m_fileName.clear();
}

QString Engine::fileName() const
{
    return m_fileName;
}

Layout &Engine::layout()
{
    return m_layout;
}

const Layout &Engine::layout() const
{
    return m_layout;
}

bool Engine::save(const QString &path, QString *error)
{
    if (m_layout.isCrossPlatform())
        picturesAsPng(m_layout);
    if (!saveLayoutFile(m_layout, path, error))
        return false;
    m_fileName = path;
    return true;
}

std::unique_ptr<PreparedReport> Engine::prepare(QStringList *notes)
{
    Notes found;
    if (scriptDoesSomething(m_layout.script))
        found.add(u"Şablondaki betik çalıştırılmadı; betikler desteklenmiyor."_s);

    // Each source's current row as it was, put back after the run; twice, so a
    // detail that re-read its rows when its master moved back ends where it was.
    std::vector<std::pair<std::shared_ptr<DataSource>, int>> saved;
    for (const auto &s : std::as_const(m_sources))
        saved.emplace_back(s, s->currentRow());
    const auto restore = [&] {
        for (int pass = 0; pass < 2; ++pass)
            for (const auto &[source, row] : saved)
                if (source->currentRow() != row)
                    source->setCurrentRow(row);
    };
    // Also when a source throws (a database error reading a blob) half-way.
    struct RestoreOnExit
    {
        const decltype(restore) &fn;
        // Declared after saved and restore, so it is destroyed before them and can still use both;
        // the renderer, declared later, is gone by then.
        ~RestoreOnExit() { fn(); }
    } restoreOnExit{restore};

    Renderer renderer(m_layout, m_sources, m_resolver, found,
                      m_clock ? m_clock() : QDateTime::currentDateTime());
    // The total is not known yet, so the first run gets 0. Whether the layout needs it is asked
    // only after that run.
    std::vector<PreparedPageData> pages = renderer.run(0);
    if (renderer.needsTotalPages()) {
        // The second run has to start from the same rows as the first, or its pages might not
        // match the count. If the first run made 12 pages, the second gets 12 and its pages
        // replace the first ones.
        restore();
        const int total = int(pages.size());
        pages = renderer.run(total);
    }
    if (notes)
        *notes = found.list();
    return std::make_unique<PreparedReport>(std::move(pages));
}

} // namespace kv::report
