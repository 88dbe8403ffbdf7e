#include "app/YazdirPdf.h"

#include "app/giris.h"
#include "data/SecretInput.h"
#include "data/datamodul.h"
#include "fb/Error.h"
#include "printing/Yazdir.h"
#include "runtime/Rights.h"
#include "ui/Dialogs.h"

#include <QCommandLineParser>
#include <QComboBox>
#include <QLineEdit>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::yazdirPdf {

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Without a screen to ask on, every message is written out and every question answered
// "no": nothing is changed on the program's own initiative.
class ConsoleDialogs : public ui::Dialogs
{
public:
    void message(QWidget *, const QString &caption, const QString &text, ui::Icon) override
    {
        err() << caption << u": "_s << text << u'\n' << Qt::flush;
    }
    void detailedMessage(QWidget *parent, const QString &caption, const QString &text, const QString &details,
                         ui::Icon icon) override
    {
        message(parent, caption, details.isEmpty() ? text : text + u"\nAyrıntılar: "_s + details, icon);
    }
    bool question(QWidget *parent, const QString &caption, const QString &text, ui::Icon icon) override
    {
        message(parent, caption, text, icon);
        return false;
    }
    int questionYesNoCancel(QWidget *parent, const QString &caption, const QString &text, ui::Icon icon) override
    {
        message(parent, caption, text, icon);
        return -1;
    }
    // Nobody can choose a name here, so this and the three choosers below answer with an empty
    // string, as a cancelled file dialog does.
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString folder(QWidget *, const QString &, const QString &) override { return {}; }
    QString fileOrFolder(QWidget *, const QString &, const QString &) override { return {}; }
    bool openPath(QWidget *, const QString &) override { return false; }
    std::unique_ptr<ui::Progress> progress(QWidget *, const QString &, qint64) override
    {
        struct None : ui::Progress
        {
            void setValue(qint64) override {}
            bool cancelled() const override { return false; }
        };
        return std::make_unique<None>();
    }
};

const QString kUsage = u"Kullanım: velvora --yazdir-pdf TEKLIF_NO DOSYA.pdf --firma FİRMA_KODU --kullanici AD "
                       "[--sifre-girdiden]\n(şifre standart girdiden ya da VELVORA_SIFRE değişkeninden okunur)\n"_s;

// The current quotation of that number, as the quotation page lists them, read at once
// as the header: over a slow link each statement is a round trip.
bool openQuotation(const QString &number)
{
    Dataset *h = Frm_DataModule->Tbl_Teklif;
    h->close();
    QString sql = TFrm_DataModule::headerSelect(u"TEKLIF"_s)
                  + u" where T.EVRAK_NO = :NO AND T.ISLEM_TIPI = 1 AND T.REVIZYON = 0"_s;
    const bool own = Rights::seesOnlyOwnDocuments();
    if (own)
        sql += u" AND T.SATIS_TEMSILCISI = :TEMSILCI"_s;
    h->setSelectSql(sql + u" ORDER BY T.ID"_s);
    h->setParam(u"NO"_s, number);
    if (own)
        h->setParam(u"TEMSILCI"_s, Rights::fullName());
    h->open();
    if (h->isEmpty())
        return false;
    // What the layout binds (bindDocument), asked together; the editor's lists are not
    // needed for a print, and prepareQuotation() does not read them again. An empty one
    // stays closed: the layout prints it as empty without its columns being asked for.
    Frm_DataModule->openKeptLookups({Frm_DataModule->Tbl_Tanimlar},
                                    {Frm_DataModule->Tbl_TResim, Frm_DataModule->Tbl_Teklif_Opsiyon,
                                     Frm_DataModule->Tbl_Odeme_Plani},
                                    TFrm_DataModule::EmptyDetails::StayClosed);
    return true;
}

} // namespace

bool requested(const QStringList &arguments) { return arguments.contains(u"--yazdir-pdf"_s); }

int run(const QStringList &arguments)
{
    QCommandLineParser p;
    const QCommandLineOption oPrint(u"yazdir-pdf"_s, QString(), u"no"_s);
    const QCommandLineOption oCompany(u"firma"_s, QString(), u"kod"_s);
    const QCommandLineOption oUser(u"kullanici"_s, QString(), u"ad"_s);
    const QCommandLineOption oStdin(u"sifre-girdiden"_s);
    p.addOptions({oPrint, oCompany, oUser, oStdin});
    if (!p.parse(arguments) || p.positionalArguments().size() != 1 || !p.isSet(oCompany) || !p.isSet(oUser)) {
        err() << p.errorText() << u'\n' << kUsage << Qt::flush;
        return 2;
    }
    const QString number = p.value(oPrint);
    const QString pdfPath = p.positionalArguments().constFirst();
    QString password = qEnvironmentVariable("VELVORA_SIFRE");
    if (p.isSet(oStdin))
        password = readSecretLine(u"Şifre: "_s).value_or(QString());
    if (password.isEmpty()) {
        err() << u"Şifre verilmedi.\n"_s << kUsage << Qt::flush;
        return 2;
    }

    ConsoleDialogs console;
    ui::Dialogs::setInstance(&console);
    bool printed = false;
    {
        TFrm_Giris giris;
        // The company is named: the list account's connection, which lists the companies
        // at the window, is not opened.
        giris.prepare(TFrm_DataModule_Firma::CompanyList::NotNeeded);
        // The sign-in's checks run as for a user at the window; instead of the main window
        // the quotation is printed, and answering false leaves the remembered sign-in as it was.
        giris.openMainWindow = [&] {
            try {
                if (!openQuotation(number)) {
                    err() << u"\"%1\" numaralı bir teklif bulunamadı.\n"_s.arg(number) << Qt::flush;
                    return false;
                }
                yazdir::prepareQuotation(0, true, false);
                QString error;
                printed = yazdir::pdf(yazdir::layoutFolder() + u"/Standart_Teklif.fr3"_s, pdfPath, &error);
                if (!printed)
                    err() << u"Teklif yazdırılamadı: "_s << error << u'\n' << Qt::flush;
            } catch (const fb::Error &e) {
                console.detailedMessage(nullptr, u"Hata"_s, e.message(), e.details(), ui::Icon::Error);
            }
            return false;
        };
        giris.companyCombo()->setEditText(p.value(oCompany));
        giris.userEdit()->setText(p.value(oUser));
        giris.passwordEdit()->setText(password);
        giris.ok();
    }
    ui::Dialogs::setInstance(nullptr);
    if (printed)
        err() << u"Teklif %1 yazdırıldı: %2\n"_s.arg(number, pdfPath) << Qt::flush;
    return printed ? 0 : 1;
}

} // namespace kv::yazdirPdf
