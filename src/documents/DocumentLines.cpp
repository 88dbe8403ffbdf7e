/*
 * Edits one document's lines through two datasets, the header and its lines: a command sets input
 * fields, posts, and rereads what the database made of them. Differences between kinds of document
 * sit in a Names value, whose empty strings and flags switch whole steps off. The header reactions
 * post the header first and then walk the lines through forEachLine, which reposts each line and
 * rereads both datasets at the end. The commands share the lines dataset's current row, so a
 * pending edit is posted before the row moves.
 */
#include "documents/DocumentLines.h"

#include "data/Dataset.h"
#include "data/Currency.h"
#include "data/TriggerSwitch.h"
#include "data/datamodul.h"
#include "masterdata/LineTarget.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "ui/Confirm.h"
#include "ui/Dialogs.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// While lines are walked one by one the header is read once at the end, not after
// every line.
class MasterRefreshPaused
{
public:
    // Keeps the setting it found instead of assuming true, so nested pauses unwind correctly: the
    // inner one puts back false, the outer one the first value. The destructor also runs when a
    // post in the walk throws.
    explicit MasterRefreshPaused(Dataset *ds) : m_ds(ds), m_was(ds->refreshesMasterAfterPost())
    {
        m_ds->setRefreshMasterAfterPost(false);
    }
    ~MasterRefreshPaused() { m_ds->setRefreshMasterAfterPost(m_was); }

private:
    Dataset *m_ds;
    bool m_was;
};

// Opens the settings table on first need and leaves it open, so later lines reuse it.
void openSettings()
{
    if (!Frm_DataModule->Tbl_Tanimlar->isActive())
        Frm_DataModule->Tbl_Tanimlar->open();
}

// A settings table without rows gives a null QVariant, which addEmptyLine writes into the new line
// as it is.
QVariant settingValue(const QString &field)
{
    openSettings();
    Dataset *t = Frm_DataModule->Tbl_Tanimlar;
    return t->isEmpty() ? QVariant() : t->value(field);
}

} // namespace

// The braces fill the first five members by position, and four of them are plain strings, so
// reordering Names would mix them up without a compile error. Members not listed keep their
// defaults: settingsDefaults stays true and usedBySql stays empty.
DocumentLines::Names DocumentLines::quotation()
{
    return {u"TEKLIF_ID"_s,
            u"TEKLIF_KUR"_s,
            u"TEKLIF_PARA_BIRIMI"_s,
            u"T_TEKLIF_SATIR_BU"_s,
            {u"TOPLAM"_s, u"ISKONTO_TOPLAM"_s, u"KDV_TOPLAM"_s, u"GENEL_TOPLAM"_s, u"TEKLIF_KAR_ORANI"_s,
             u"TEKLIF_KAR"_s, u"DIP_ISKONTO"_s, u"DIP_ISKONTO_ORANI"_s, u"M_URUN_TOPLAM"_s, u"M_ISCILIK"_s,
             u"M_NAKLIYE"_s, u"M_GENEL_GIDER"_s, u"M_TOPLAM"_s}};
}

// Unlike a quotation, an order takes no defaults from the settings, and usedBySql makes deleteLine
// refuse a line that siparis_teslimat refers to.
DocumentLines::Names DocumentLines::order()
{
    Names n;
    n.docField = u"SIPARIS_ID"_s;
    n.rateField = u"SIPARIS_KUR"_s;
    n.currencyField = u"SIPARIS_PARA_BIRIMI"_s;
    n.updateTrigger = u"T_SIPARIS_SATIR_BU"_s;
    n.zeroTotals = {u"TOPLAM"_s,      u"ISKONTO_TOPLAM"_s, u"KDV_TOPLAM"_s,
                    u"GENEL_TOPLAM"_s, u"DIP_ISKONTO"_s,    u"DIP_ISKONTO_ORANI"_s};
    n.deleteQuestion = u"Seçili kaydı silmek istiyor musunuz ?"_s;
    n.settingsDefaults = false;
    n.usedBySql = u"select SIPARIS_SATIR_ID from siparis_teslimat where SIPARIS_SATIR_ID=:p1"_s;
    return n;
}

// With rateField empty, addEmptyLine writes just the document's ID and SIRA; with zeroTotals and
// usedBySql empty, deleteLine makes no usage query and leaves the header alone.
DocumentLines::Names DocumentLines::quotationOptions()
{
    Names n;
    n.docField = u"TEKLIF_ID"_s;
    n.updateTrigger = u"T_TEKLIF_OPSIYON_BU"_s;
    n.deleteQuestion = u"Bu satırı silmek istiyor musunuz?"_s;
    n.numberedHere = true;
    return n;
}

// The kv:: qualifier reaches the free function; unqualified, the name would find this member,
// which takes no argument.
int DocumentLines::nextSira() const { return kv::nextSira(m_lines); }

// Keeps both pointers without owning them, so the datasets must outlive this object.
DocumentLines::DocumentLines(Dataset *header, Dataset *lines, Names names)
    : m_header(header), m_lines(lines), m_names(std::move(names))
{
}

// A closed dataset counts as having no lines.
bool DocumentLines::hasLines() const { return m_lines->isActive() && !m_lines->isEmpty(); }

bool DocumentLines::requireCustomer(QWidget *parent) const
{
    if (m_header->isActive() && m_header->currentRow() >= 0 && !m_header->value(u"CARI_KART_ID"_s).isNull())
        return true;
    ui::Dialogs::instance().message(parent, u"Bilgi"_s, u"Öncelikle bir müşteri seçiniz. "_s, ui::Icon::Information);
    return false;
}

void DocumentLines::addEmptyLine()
{
    // The header is posted before the line copies its ID, rate, currency and date, so the line
    // refers to a header that is already written.
    if (m_header->isEditing())
        m_header->post();
    if (m_lines->isEditing())
        m_lines->post();
    // Taken before append, while the dataset holds finished lines; afterwards the new, still
    // unnumbered row would be among them.
    const int sira = m_names.numberedHere ? nextSira() : 0;
    m_lines->last();
    m_lines->append();
    m_lines->setValue(m_names.docField, m_header->value(u"ID"_s));
    if (m_names.numberedHere)
        m_lines->setValue(u"SIRA"_s, sira);
    // rateField decides for the whole block, so currencyField must be filled whenever rateField
    // is, and settingsDefaults has no effect without it.
    if (!m_names.rateField.isEmpty()) {
        m_lines->setValue(m_names.rateField, m_header->value(u"UYGULANAN_KUR"_s));
        m_lines->setValue(m_names.currencyField, m_header->value(u"PARA_BIRIMI"_s));
        m_lines->setValue(u"TARIH"_s, m_header->value(u"TARIH"_s));
        m_lines->setValue(u"MIKTAR"_s, 1.0);
        if (m_names.settingsDefaults) {
            m_lines->setValue(u"KDV_ORANI"_s, settingValue(u"KDV_ORANI"_s));
            m_lines->setValue(u"PARA_BIRIMI"_s, settingValue(u"PARA_BIRIMI"_s));
        }
    }
    m_lines->post();
}

void DocumentLines::deleteLine(QWidget *parent)
{
    if (ui::nothingToDelete(parent, m_lines))
        return;
    if (!ui::confirmDelete(parent, m_names.deleteQuestion))
        return;
    // One fetched row is enough to refuse, so the statement needs no count. The check comes after
    // the question but before anything is removed.
    if (!m_names.usedBySql.isEmpty()) {
        // In the editor's transaction: its own uncommitted rows count too.
        fb::Statement used(Frm_DataModule->IBDatabase, Frm_DataModule->IBTransaction, m_names.usedBySql);
        used.setParam(u"p1"_s, m_lines->value(u"ID"_s));
        used.open();
        if (used.fetch()) {
            ui::Dialogs::instance().message(parent, u"Bilgi"_s, u"İşlem gören kayıt silinemez !"_s,
                                            ui::Icon::Information);
            return;
        }
    }
    m_lines->remove();
    // hasLines is asked after the removal: of two lines, deleting the first leaves the header
    // untouched, deleting the second sets each listed total to 0.
    if (!hasLines() && !m_names.zeroTotals.isEmpty()) {
        // The database only sums the lines that exist: with none left it would keep the old totals.
        m_header->edit();
        for (const QString &f : std::as_const(m_names.zeroTotals))
            m_header->setValue(f, 0.0);
        m_header->post();
    }
}

void DocumentLines::copyLine(QWidget *parent)
{
    if (!hasLines()) {
        ui::Dialogs::instance().message(parent, u"Uyarı"_s, u"Kayıt bulunamadı !"_s, ui::Icon::Warning);
        return;
    }
    if (m_lines->isEditing())
        m_lines->post();
    // The values are gathered before last() and append() move the current row away from the
    // source. The key is left out so that the copy does not take over the source's identity, and
    // SIRA so that it does not share its position.
    QList<QPair<int, QVariant>> values;
    const QString key = m_lines->keyField();
    for (int i = 0; i < m_lines->fieldCount(); ++i) {
        const Dataset::Field &f = m_lines->field(i);
        if (m_lines->isWritable(i) && f.name != key && f.name != u"SIRA"_s)
            values.append({i, m_lines->value(i)});
    }
    // Added by hand because the loop above skipped SIRA; otherwise the field stays unset and the
    // numbering is left to the database.
    if (m_names.numberedHere)
        values.append({m_lines->fieldIndex(u"SIRA"_s), nextSira()});
    {
        // The copy keeps the source's values as they are; the switch comes back on also
        // when the copy fails.
        TriggersOff off(*Frm_DataModule->Tbl_Tmp1, {m_names.updateTrigger});
        m_lines->last();
        m_lines->append();
        for (const auto &[col, v] : std::as_const(values))
            m_lines->setValue(col, v);
        m_lines->post();
        // The trigger has to be on again before postAgain below, since that update is what gets
        // the copy computed.
        off.restore();
    }
    m_lines->postAgain(); // now computed, and counted in the totals
    m_lines->requery();
}

// Swaps the SIRA values of two neighbours. With 10, 20, 30 and the middle line moved down, a is 20
// and b is 30; the last row gets 20, the middle one 30, and the requery shows the result.
void DocumentLines::moveLine(bool down)
{
    if (m_lines->isEditing())
        m_lines->post();
    // Neighbours are picked by row position, so the rows are reread first to match what is stored.
    m_lines->requery();
    if (!hasLines())
        return;
    const int row = m_lines->currentRow();
    const int other = down ? row + 1 : row - 1;
    // Moving the first line up gives -1 and the last line down gives rowCount; both end here with
    // nothing changed.
    if (other < 0 || other >= m_lines->rowCount())
        return;
    const QVariant a = m_lines->value(u"SIRA"_s);
    m_lines->setCurrentRow(other);
    const QVariant b = m_lines->value(u"SIRA"_s);
    // Exchanging equal numbers would change nothing, so the cursor goes back and nothing is
    // posted.
    if (a == b) {
        m_lines->setCurrentRow(row);
        return;
    }
    // The neighbour is current here and is written first. Until the second post both lines carry
    // the same SIRA, so a uniqueness rule checked at each post would stop the swap.
    m_lines->setValue(u"SIRA"_s, a);
    m_lines->post();
    m_lines->setCurrentRow(row);
    m_lines->setValue(u"SIRA"_s, b);
    m_lines->post();
    m_lines->requery(); // the moved line stays current
}

// Opens the row for editing even when the user changed nothing, so the header is written again on
// each call.
void DocumentLines::postHeader()
{
    m_header->edit();
    m_header->postAgain();
}

// The callback works on the current row and should just set values: this loop does the moving,
// editing and posting. With no rows the callback does not run, but both datasets are still reread.
void DocumentLines::forEachLine(const std::function<void()> &change)
{
    if (m_lines->isEditing())
        m_lines->post();
    {
        MasterRefreshPaused paused(m_lines);
        for (int r = 0; r < m_lines->rowCount(); ++r) {
            m_lines->setCurrentRow(r);
            m_lines->edit();
            change();
            m_lines->postAgain();
        }
    }
    m_lines->requery();
    m_header->refreshRow();
}

// The row is reread before it is written again, so the repost does not put back values that a
// header post has changed in the meantime.
void DocumentLines::repostCurrentLine()
{
    if (!hasLines() || m_lines->currentRow() < 0)
        return;
    if (m_lines->isEditing())
        m_lines->post();
    m_lines->refreshRow();
    m_lines->postAgain();
}

// The header is posted in any case; a null, zero or negative customer leaves the lines as they
// are.
void DocumentLines::customerChanged()
{
    postHeader();
    const QVariant customer = m_header->value(u"CARI_KART_ID"_s);
    if (!hasLines() || customer.isNull() || customer.toLongLong() <= 0)
        return;
    // This dataset belongs to the data module and may hold another query, so it is closed before
    // it gets its own statement. The discount is read before it closes again; a customer that is
    // not found gives null, and that null goes into ISK_3 of the lines.
    Dataset *c = Frm_DataModule->Tbl_CariBul;
    c->close();
    c->setSelectSql(u"Select * from Rehber where  ID = :ID"_s);
    c->setParam(u"ID"_s, customer);
    c->open();
    const QVariant discount = c->isEmpty() ? QVariant() : c->value(u"ISKONTO_ORANI"_s);
    c->close();
    forEachLine([&] {
        m_lines->setValue(u"CARI_KART_ID"_s, customer);
        m_lines->setValue(u"ISK_3"_s, discount);
    });
}

// The header is posted first so that the check sees the stored values. When the check returns
// false it has already put the header back, and no line has been touched.
void DocumentLines::rateChanged(QWidget *parent)
{
    postHeader();
    if (!rateKnownForLines(parent))
        return;
    convertLines();
}

void DocumentLines::dateChanged()
{
    postHeader();
    // Read after the post and once for the whole walk, so the lines receive the date the header
    // really holds.
    const QVariant date = m_header->value(u"TARIH"_s);
    forEachLine([&] { m_lines->setValue(u"TARIH"_s, date); });
    m_header->refreshRow();
    repostCurrentLine();
}

void DocumentLines::currencyChanged(QWidget *parent)
{
    // The header's post looks the new currency's rate up (the local currency's is 1).
    if (m_header->isEditing())
        m_header->post();
    // Fetches the rate which that post looked up, so postHeader and the check below work with the
    // new one.
    m_header->refreshRow();
    postHeader();
    if (!rateKnownForLines(parent))
        return;
    convertLines();
}

// Answers whether the lines can be converted, and undoes the header change if not. A null or zero
// rate counts as unknown. For a EUR document without a rate, lines in EUR or with a blank currency
// pass, while a single USD line sends the header back.
bool DocumentLines::rateKnownForLines(QWidget *parent)
{
    const QString currency = m_header->value(u"PARA_BIRIMI"_s).toString().trimmed();
    const QVariant rate = m_header->value(u"UYGULANAN_KUR"_s);
    if (!hasLines() || isLocalCurrency(currency) || (!rate.isNull() && rate.toDouble() > 0))
        return true;
    bool foreign = false;
    // Reads by row and column, so the user's current line does not move. Both sides are trimmed,
    // so padding does not make a currency look different.
    const int col = m_lines->fieldIndex(u"PARA_BIRIMI"_s);
    for (int r = 0; r < m_lines->rowCount() && !foreign; ++r) {
        const QString c = m_lines->valueAt(r, col).toString().trimmed();
        foreign = !c.isEmpty() && c != currency;
    }
    if (!foreign)
        return true;
    // The lines still carry the document's currency and rate they were converted with.
    const QVariant oldCurrency = m_lines->valueAt(0, m_lines->fieldIndex(m_names.currencyField));
    const QVariant oldRate = m_lines->valueAt(0, m_lines->fieldIndex(m_names.rateField));
    m_header->edit();
    m_header->setValue(u"PARA_BIRIMI"_s, oldCurrency);
    m_header->setValue(u"UYGULANAN_KUR"_s, oldRate);
    m_header->post();
    m_header->refreshRow();
    // The header is already restored when the message appears. A single arg() call fills both %1
    // places, and an empty currency is replaced by a general word.
    ui::Dialogs::instance().message(
        parent, u"Uyarı"_s,
        u"%1 kuru bilinmiyor. Satırların fiyatları kursuz çevrilemeyeceği için belgenin para birimi ve kuru "
        "değiştirilmedi. Önce \"Uygulanan Kur\" alanına ya da \"Döviz Kuru Girişi\" penceresine %1 kurunu girin."_s
            .arg(currency.isEmpty() ? u"Para biriminin"_s : currency),
        ui::Icon::Warning);
    return false;
}

void DocumentLines::convertLines()
{
    // Every line converts into the document's currency at its rate, so every line
    // learns both.
    const QVariant currency = m_header->value(u"PARA_BIRIMI"_s);
    const QVariant rate = m_header->value(u"UYGULANAN_KUR"_s);
    // Works just for Names with a rate and a currency field, and after rateKnownForLines has
    // returned true.
    forEachLine([&] {
        m_lines->setValue(m_names.currencyField, currency);
        m_lines->setValue(m_names.rateField, rate);
    });
}

// Raises ISLEM in one post and lowers it in a second one, with the reposts in between. Rounding
// without lines is left out, as there is nothing to spread it over.
void DocumentLines::headerInputChanged(HeaderInput input)
{
    if (input == HeaderInput::Rounding && !hasLines())
        return;
    // ISLEM 1 lets the header spread its discount and rounding over the lines; the
    // user's change goes in the same post, so the header sees which value was typed.
    m_header->edit();
    m_header->setValue(u"ISLEM"_s, 1);
    m_header->post();
    m_header->refreshRow();
    // A discount or cost change writes the header and the current line once more while ISLEM is
    // still 1; rounding needs just the first post.
    if (input != HeaderInput::Rounding) {
        m_header->postAgain();
        repostCurrentLine();
    }
    // Lowered in a post of its own, so that later ordinary header posts do not spread the values
    // again.
    m_header->edit();
    m_header->setValue(u"ISLEM"_s, 0);
    m_header->post();
    // The header's posts may have changed lines in the database, so an open list is reread; a
    // closed one is not opened for it.
    if (m_lines->isActive())
        m_lines->requery();
}

} // namespace kv
