/*
 * Gives console tools two shared text streams and a wrapper around Qt's parser. Options are
 * registered first; parse() then prints errors or help itself and hands back an exit code, or
 * nothing.
 */
#include "ToolConsole.h"

using namespace Qt::StringLiterals;

namespace kv::tool {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

CommandLine::CommandLine(QString help)
    : m_help(std::move(help)), m_helpOption(QStringList{u"h"_s, u"help"_s, u"yardim"_s})
{
    m_parser.addOption(m_helpOption);
}

QCommandLineOption CommandLine::option(const QStringList &names, bool takesValue)
{
    // A non-empty value name makes the option take a value.
    QCommandLineOption o(names, QString(), takesValue ? u"x"_s : QString());
    m_parser.addOption(o);
    return o;
}

std::optional<int> CommandLine::parse(const QStringList &arguments)
{
    if (!m_parser.parse(arguments)) {
        err() << m_parser.errorText() << u"\n\n"_s << m_help;
        return 2;
    }
    if (m_parser.isSet(m_helpOption)) {
        out() << m_help;
        return 0;
    }
    return std::nullopt;
}

} // namespace kv::tool
