/*
 * Turns a Firebird status vector into an fb::Error that holds a Turkish sentence, the server's own
 * text and a kind. callDirect() hands the status of a failed call to fromStatus(), which collects
 * codes and names from the vector, lets classify() choose the kind and has sentence() word it.
 * Errors raised by the program itself use the constructors instead. withMessage() and as() build
 * altered copies, so an error can be reworded without losing its codes, names or server text.
 */
#include "fb/Error.h"

#include "fb/Client.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <set>

using namespace Qt::StringLiterals;

namespace fb {

// Leaves the kind at General and details empty, whatever codes are passed. The header declares
// m_message before m_utf8, so the message is already in place when toUtf8() reads it; swapping the
// declarations would break that.
Error::Error(QString message, long gdsCode, int sqlCode)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_gdsCode(gdsCode), m_sqlCode(sqlCode)
{
}

Error::Error(Kind kind, QString message, QString details)
    : m_message(std::move(message)), m_details(std::move(details)), m_kind(kind)
{
    // what() hands out a pointer into m_utf8, so the bytes live in the object. They hold the
    // sentence and, when there are details, the server's text from the next line on.
    m_utf8 = (m_details.isEmpty() ? m_message : m_message + u'\n' + m_details).toUtf8();
}

Error Error::withMessage(QString message) const
{
    // The constructor rebuilds m_utf8 for the new sentence. The other fields are copied by hand,
    // so a member added to Error must be added here too, or it is lost in as() as well.
    Error e(m_kind, std::move(message), m_details);
    e.m_names = m_names;
    e.m_gdsCode = m_gdsCode;
    e.m_sqlCode = m_sqlCode;
    e.m_codes = m_codes;
    return e;
}

Error Error::as(Kind kind) const
{
    // The new sentence uses the names already gathered. The codes stay as they were, so hasCode()
    // still answers for the original failure.
    Error e = withMessage(sentence(kind, m_names));
    e.m_kind = kind;
    return e;
}

QString Error::sentence(Kind kind, const QStringList &names)
{
    switch (kind) {
    case Kind::LockConflict:
        return u"Bu kayıt şu anda başka bir kullanıcı tarafından düzenleniyor. Değişikliğiniz kaydedilmedi; "
               "o kullanıcı kaydını bitirince yeniden deneyin."_s;
    case Kind::ConnectionLost:
        return u"Veri tabanı sunucusuyla bağlantı koptu."_s;
    case Kind::ConnectFailed:
        return u"Veri tabanı sunucusuna bağlanılamadı. Sunucunun açık ve ağın çalışır durumda olduğunu "
               "denetleyin."_s;
    case Kind::LoginFailed:
        return u"Veri tabanı, bağlantı ayarlarındaki kullanıcı adını ya da şifreyi kabul etmedi."_s;
    case Kind::FileUnreachable:
        return u"Veri tabanı dosyası bulunamadı ya da açılamadı."_s;
    case Kind::DatabaseDamaged:
        return u"Veri tabanı dosyası okunamıyor; dosya bozulmuş olabilir. Yedekten geri yükleme için "
               "yöneticinize başvurun."_s;
    case Kind::TextTooLong:
        return u"Girilen metinlerden biri, kaydedileceği alana sığmayacak kadar uzun."_s;
    case Kind::NumericOverflow:
        return u"Hesaplanan bir değer çok büyük. Girdiğiniz miktar, fiyat ve oranları denetleyin."_s;
    case Kind::DivisionByZero:
        return u"Hesaplamada sıfıra bölme oluştu. Girdiğiniz değerleri denetleyin."_s;
    case Kind::DuplicateValue:
        return u"Aynı değer başka bir kayıtta zaten var; bu değer iki kez kaydedilemez."_s;
    case Kind::ReferencedRow:
        return u"Bu kayıt başka kayıtlarla bağlantılı olduğu için silinemez ya da değiştirilemez."_s;
    case Kind::RequiredValue:
        // Names come as table, then column: for REHBER, UNVANI value(1) gives UNVANI. With a
        // single name, index 1 is out of range and that one name is used.
        return names.isEmpty() ? u"Boş bırakılamayacak bir alan boş."_s
                               : u"'%1' boş bırakılamaz."_s.arg(names.value(1, names.first()));
    case Kind::RuleViolated:
        return u"Kayıt, veri tabanındaki bir kurala uymadığı için kaydedilemedi."_s;
    case Kind::UserException:
        return names.isEmpty() ? u"Veri tabanı bu işlemi kabul etmedi."_s : names.last();
    case Kind::NoPermission:
        return u"Bu işlem için veri tabanında yetkiniz yok."_s;
    case Kind::RowChanged:
        return u"Bu kayıt siz düzenlerken başka bir kullanıcı tarafından değiştirildi."_s;
    case Kind::RowDeleted:
        return u"Bu kayıt başka bir kullanıcı tarafından silinmiş."_s;
    case Kind::General:
        break;
    }
    return u"Veri tabanı işlemi tamamlanamadı."_s;
}

namespace {

// "\"REHBER\".\"UNVANI\"" -> REHBER, UNVANI; plain strings stay whole.
void appendNames(QStringList &out, const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u'"') && t.endsWith(u'"')) {
        // Splitting "REHBER"."UNVANI" leaves an outer quote on both parts, which remove() then
        // strips.
        for (QString part : t.split(u"\".\""_s)) {
            part.remove(u'"');
            out << part;
        }
    } else {
        out << t;
    }
}

// A status can hold several codes, and the order of these tests decides which one counts, not
// their order in the vector. Moving a test can change the kind reported for a mixed status.
Error::Kind classify(const std::set<intptr_t> &codes)
{
    using K = Error::Kind;
    auto has = [&](intptr_t c) { return codes.count(c) > 0; };
    if (has(isc_lock_conflict) || has(isc_deadlock) || has(isc_update_conflict))
        return K::LockConflict;
    // A failed connect also carries isc_network_error, so this test has to come before the
    // ConnectionLost one. Otherwise a server that is down would be reported as a connection that
    // broke.
    if (has(isc_net_connect_err) || has(isc_net_connect_listen_err) || has(isc_unavailable)
        || has(isc_connect_reject))
        return K::ConnectFailed;
    if (has(isc_network_error) || has(isc_net_read_err) || has(isc_net_write_err) || has(isc_conn_lost)
        || has(isc_lost_db_connection) || has(isc_att_shutdown) || has(isc_shutdown) || has(isc_shutinprog)
        || has(isc_bad_db_handle)) // "no active connection": the client's word for a stale attachment
        return K::ConnectionLost;
    if (has(isc_login))
        return K::LoginFailed;
    if (has(isc_bad_db_format) || has(isc_db_corrupt) || has(isc_badpage) || has(isc_bad_checksum)
        || has(isc_wrong_ods))
        return K::DatabaseDamaged;
    if (has(isc_io_error))
        return K::FileUnreachable;
    // Firebird reports an overlong text as isc_arith_except together with isc_string_truncation,
    // and a division by zero also comes with isc_arith_except. The precise codes are therefore
    // tested before NumericOverflow, which accepts the general one.
    if (has(isc_string_truncation))
        return K::TextTooLong;
    if (has(isc_exception_float_divide_by_zero) || has(isc_exception_integer_divide_by_zero))
        return K::DivisionByZero;
    if (has(isc_exception_float_overflow) || has(isc_exception_integer_overflow) || has(isc_numeric_out_of_range)
        || has(isc_arith_except))
        return K::NumericOverflow;
    if (has(isc_unique_key_violation) || has(isc_no_dup))
        return K::DuplicateValue;
    if (has(isc_foreign_key))
        return K::ReferencedRow;
    if (has(isc_not_valid) || has(isc_not_valid_for))
        return K::RequiredValue;
    if (has(isc_check_constraint))
        return K::RuleViolated;
    if (has(isc_except) || has(isc_except2))
        return K::UserException;
    if (has(isc_no_priv))
        return K::NoPermission;
    return K::General;
}

} // namespace

Error Error::fromStatus(const Firebird::IStatus *status)
{
    char buf[4096];
    auto *st = const_cast<Firebird::IStatus *>(status);
    Client::util()->formatStatus(buf, sizeof(buf), st);
    // The server's text is in the connection character set (UTF8).
    const QString serverText = QString::fromUtf8(buf).trimmed();
    std::set<intptr_t> codes;
    QStringList names;
    long first = 0;
    intptr_t lastCode = 0;
    const intptr_t *v = status->getErrors();
    // The vector is a run of tag and value pairs closed by isc_arg_end, except that a counted
    // string takes three slots: tag, length, pointer. A step of the wrong width would take a value
    // for a tag. Strings follow the code they belong to, so lastCode tells whose argument a string
    // is.
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        const intptr_t value = v[1];
        if (kind == isc_arg_gds) {
            // The first code becomes gdsCode(). The set holds the codes for classify() and
            // hasCode(), sorted and without duplicates, so the vector's order is not kept there.
            if (first == 0)
                first = static_cast<long>(value);
            codes.insert(value);
            lastCode = value;
        } else if (kind == isc_arg_string || kind == isc_arg_interpreted) {
            // "At procedure ... line ...": the server's text keeps it, a sentence never does.
            if (value && lastCode != isc_stack_trace)
                appendNames(names, QString::fromUtf8(reinterpret_cast<const char *>(value)));
        } else if (kind == isc_arg_cstring) {
            if (v[2] && lastCode != isc_stack_trace)
                appendNames(names, QString::fromUtf8(reinterpret_cast<const char *>(v[2]), static_cast<int>(value)));
            v += 3;
            continue;
        }
        v += 2;
    }
    const Kind k = classify(codes);
    if (k == Kind::RequiredValue && names.size() > 2)
        names = names.mid(0, 2); // table and column; the value shown as "*** null ***" is of no use
    if (k == Kind::UserException) {
        // The exception's own text is the last string of the vector (after its name).
        QStringList texts;
        // sentence() shows names.last() to the user, so an empty string at the end would give a
        // blank message.
        for (const QString &n : names)
            if (!n.isEmpty())
                texts << n;
        names = texts;
    }
    Error e(k, sentence(k, names), serverText);
    e.m_names = names;
    e.m_gdsCode = first;
    for (const intptr_t c : codes)
        e.m_codes.append(static_cast<long>(c));
    e.m_sqlCode = static_cast<int>(isc_sqlcode(const_cast<ISC_STATUS *>(status->getErrors())));
    return e;
}

} // namespace fb
