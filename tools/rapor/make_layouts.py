#!/usr/bin/env python3
"""Writes the layouts shipped in Rapor/ (our own work) in the band-report XML form the
engine reads. Run it after changing a layout here; the .fr3 files are committed."""
import os
import sys
from xml.sax.saxutils import quoteattr

MM = 96 / 25.4  # layout units are pixels at 96 dpi
# Amounts as the screens round them (kv::formatNumber, half away from zero). A unit price
# shows the decimals it has, two to four, so that a printed line adds up as printed: the
# program's kv::UnitPricePattern, the one pattern every unit price is shown in.
MONEY = '#,##0.00'
UNIT_PRICE = ',0.00##'

BLACK, GREY, DARK, ACCENT, LIGHT, WHITE = 0, 0x808080, 0x333333, 0x8C4E1F, 0xF7EFE6, 0xFFFFFF  # BGR


def num(v):
    return ('%.4f' % v).rstrip('0').rstrip('.')


class Layout:
    def __init__(self, name, landscape=False):
        self.name = name
        self.landscape = landscape
        self.items = []
        self.counter = 0
        self.width = (297 if landscape else 210) - 20  # 10 mm margins
        self.bands = []

    def uid(self, kind):
        self.counter += 1
        return '%s%d' % (kind, self.counter)

    def band(self, kind, height, top, dataset=None, extra=None):
        b = {'kind': kind, 'height': height * MM, 'top': top * MM, 'objects': [], 'dataset': dataset,
             'extra': extra or {}, 'name': '%s%d' % (kind[4:], len(self.bands) + 1)}
        self.bands.append(b)
        return b

    def memo(self, band, x, y, w, h, text, size=9, bold=False, italic=False, align='haLeft', valign='vaCenter',
             color=BLACK, fill=None, frame=0, fmt=None, wrap=True, stretch=False, datafield=None, dataset=None,
             font='DejaVu Sans'):
        a = {
            'Name': self.uid('Memo'), 'Left': num(x * MM), 'Top': num(y * MM), 'Width': num(w * MM),
            'Height': num(h * MM), 'Font.Name': font, 'Font.Height': str(-round(size * 96 / 72)),
            'Font.Color': str(color), 'Font.Style': str((1 if bold else 0) | (2 if italic else 0)),
            'HAlign': align, 'VAlign': valign, 'Frame.Typ': str(frame), 'WordWrap': 'True' if wrap else 'False',
            'Text': text,
        }
        if fill is not None:
            a['Color'] = str(fill)
        if stretch:
            a['StretchMode'] = 'smActualHeight'
        if fmt == 'money':
            a['DisplayFormat.FormatStr'] = MONEY
            a['DisplayFormat.Kind'] = 'fkNumeric'
        elif fmt == 'unitprice':
            a['DisplayFormat.FormatStr'] = UNIT_PRICE
            a['DisplayFormat.Kind'] = 'fkNumeric'
        elif fmt == 'qty':
            a['DisplayFormat.FormatStr'] = '%2.2n'
            a['DisplayFormat.Kind'] = 'fkNumeric'
        elif fmt == 'int':
            a['DisplayFormat.FormatStr'] = '%g'
            a['DisplayFormat.Kind'] = 'fkNumeric'
        elif fmt == 'date':
            a['DisplayFormat.FormatStr'] = 'dd.mm.yyyy'
            a['DisplayFormat.Kind'] = 'fkDateTime'
        elif fmt == 'time':
            a['DisplayFormat.FormatStr'] = 'hh:nn'
            a['DisplayFormat.Kind'] = 'fkDateTime'
        if datafield:
            a['DataField'] = datafield
            a['DataSetName'] = dataset
        band['objects'].append(('TfrxMemoView', a))

    def rich(self, band, x, y, w, h, dataset, field):
        band['objects'].append(('TfrxRichView', {
            'Name': self.uid('Rich'), 'Left': num(x * MM), 'Top': num(y * MM), 'Width': num(w * MM),
            'Height': num(h * MM), 'DataField': field, 'DataSetName': dataset, 'StretchMode': 'smActualHeight',
            'Frame.Typ': '0'}))

    def picture(self, band, x, y, w, h, dataset, field, center=True):
        band['objects'].append(('TfrxPictureView', {
            'Name': self.uid('Picture'), 'Left': num(x * MM), 'Top': num(y * MM), 'Width': num(w * MM),
            'Height': num(h * MM), 'DataField': field, 'DataSetName': dataset, 'KeepAspectRatio': 'True',
            'Stretched': 'True', 'Center': 'True' if center else 'False', 'Frame.Typ': '0'}))

    def line(self, band, x, y, w, color=GREY, width=1):
        band['objects'].append(('TfrxLineView', {
            'Name': self.uid('Line'), 'Left': num(x * MM), 'Top': num(y * MM), 'Width': num(w * MM), 'Height': '0',
            'Color': str(color), 'Frame.Color': str(color), 'Frame.Typ': '4', 'Frame.Width': str(width)}))

    def shape(self, band, x, y, w, h, fill, color=None):
        band['objects'].append(('TfrxShapeView', {
            'Name': self.uid('Shape'), 'Left': num(x * MM), 'Top': num(y * MM), 'Width': num(w * MM),
            'Height': num(h * MM), 'Color': str(fill), 'Frame.Color': str(color if color is not None else fill),
            'Shape': 'skRectangle'}))

    def write(self, path):
        pw, ph = (297, 210) if self.landscape else (210, 297)
        out = ['<?xml version="1.0" encoding="utf-8" standalone="no"?>',
               '<TfrxReport Version="6.0" ReportOptions.Name=%s ScriptLanguage="PascalScript">' % quoteattr(self.name),
               '  <TfrxReportPage Name="Page1" PaperWidth="%d" PaperHeight="%d" PaperSize="9" Orientation="%s" '
               'LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">'
               % (pw, ph, 'poLandscape' if self.landscape else 'poPortrait')]
        for i, b in enumerate(self.bands):
            attrs = {'Name': b['name'], 'Left': '0', 'Top': num(b['top']),
                     'Width': num(self.width * MM), 'Height': num(b['height'])}
            if b['dataset']:
                attrs['DataSetName'] = b['dataset']
            attrs.update(b['extra'])
            out.append('    <%s %s>' % (b['kind'], ' '.join('%s=%s' % (k, quoteattr(v)) for k, v in attrs.items())))
            for kind, a in b['objects']:
                out.append('      <%s %s/>' % (kind, ' '.join('%s=%s' % (k, quoteattr(v)) for k, v in a.items())))
            out.append('    </%s>' % b['kind'])
        out.append('  </TfrxReportPage>')
        out.append('</TfrxReport>')
        with open(path, 'w', encoding='utf-8', newline='\n') as f:
            f.write('\n'.join(out) + '\n')


def field(ds, f):
    return '[%s."%s"]' % (ds, f)


def trimmed(f):
    # a header text as text: an empty field is '', never the number a sum of two nulls makes
    return 'Trim(<Fr_TU."%s">)' % f


def either(first, otherwise):
    return "[IIF(%s <> '', %s, %s)]" % (first, first, otherwise)


def page_footer(L, top, note=''):
    b = L.band('TfrxPageFooter', 10, top)
    L.line(b, 0, 1, L.width, GREY)
    if note:
        L.memo(b, 0, 2, L.width - 40, 6, note, size=7, color=GREY)
    L.memo(b, L.width - 40, 2, 40, 6, 'Sayfa [Page#] / [TotalPages#]', size=7, color=GREY, align='haRight')


def standard_quotation(order=False):
    word = 'Sipariş' if order else 'Teklif'
    L = Layout('Standart ' + word)
    W = L.width
    t = L.band('TfrxReportTitle', 104, 0)
    # the issuing company: the settings' logos, the registry's name, address and tax number
    L.picture(t, 0, 0, 52, 20, 'Fr_TN', 'SOL_LOGO')
    L.picture(t, W - 40, 0, 40, 20, 'Fr_TN', 'SAG_LOGO')
    L.memo(t, 56, 0, W - 100, 6, field('Fr_Firma', 'UNVANI'), size=11, bold=True, color=ACCENT, align='haRight')
    L.memo(t, 56, 6, W - 100, 4.5, field('Fr_Firma', 'ADRES_1') + ' ' + field('Fr_Firma', 'ADRES_2') + ' ' +
           field('Fr_Firma', 'ILCE') + ' / ' + field('Fr_Firma', 'IL'), size=7, align='haRight', color=DARK)
    L.memo(t, 56, 10.5, W - 100, 4.5, 'Tel: ' + field('Fr_Firma', 'TELEFON_1') + '   Faks: ' +
           field('Fr_Firma', 'FAKS') + '   ' + field('Fr_Firma', 'EMAIL_ADRESI'), size=7, align='haRight', color=DARK)
    L.memo(t, 56, 15, W - 100, 4.5, field('Fr_Firma', 'VERGI_DAIRESI') + ' V.D.  ' + field('Fr_Firma', 'VERGI_NO') +
           '   ' + field('Fr_Firma', 'WEB_ADRESI'), size=7, align='haRight', color=DARK)
    L.rich(t, 0, 20.5, W, 4, 'Fr_TN', 'UST_BILGI')
    L.line(t, 0, 25, W, ACCENT, 2)
    L.memo(t, 0, 28, 100, 10, 'SİPARİŞ FORMU' if order else 'FİYAT TEKLİFİ', size=16, bold=True, color=ACCENT)
    # customer block
    L.shape(t, 0, 41, 108, 46, LIGHT)
    L.memo(t, 3, 42, 100, 5, 'SAYIN', size=7, bold=True, color=GREY)
    L.memo(t, 3, 47, 102, 6, field('Fr_TU', 'UNVANI'), size=10, bold=True)
    L.memo(t, 3, 53, 102, 10, field('Fr_TU', 'ADRES_1') + ' ' + field('Fr_TU', 'ADRES_2'), size=8)
    L.memo(t, 3, 63, 102, 5, field('Fr_TU', 'ILCE') + ' / ' + field('Fr_TU', 'IL'), size=8)
    L.memo(t, 3, 68, 102, 5, 'Tel: ' + field('Fr_TU', 'TEL_NO_1') + '   Faks: ' + field('Fr_TU', 'FAKS_NO'), size=8)
    L.memo(t, 3, 73, 102, 5, 'E-posta: ' + field('Fr_TU', 'EMAIL'), size=8)
    L.memo(t, 3, 79, 102, 6, 'İlgili: ' + field('Fr_TU', 'ONLARDAN_ILGILI'), size=8, italic=True)
    # document block
    rows = [(word + ' No', field('Fr_TU', 'EVRAK_NO'), None), ('Tarih', field('Fr_TU', 'TARIH'), 'date'),
            ('Teslim Tarihi', field('Fr_TU', 'TESLIM_TARIHI'), 'date') if order else
            ('Geçerlilik', field('Fr_TU', 'GECERLILIK_TARIHI'), 'date'),
            ('Konu', field('Fr_TU', 'SIPARIS_KONUSU' if order else 'TEKLIFIN_KONUSU'), None),
            ('Para Birimi', field('Fr_TU', 'PARA_BIRIMI'), None),
            ('Satış Temsilcisi', field('Fr_TU', 'SATIS_TEMSILCISI'), None)]
    for i, (cap, val, fmt) in enumerate(rows):
        y = 42 + i * 7.4
        L.memo(t, 114, y, 32, 7, cap, size=8, bold=True, color=DARK)
        L.memo(t, 146, y, W - 146, 7, val, size=8, fmt=fmt)
        L.line(t, 114, y + 7.2, W - 114, 0xDDDDDD)
    # opening text of the quotation
    L.rich(t, 0, 90, W, 12, 'Fr_TU', 'ON_YAZI')

    cols = [('Sıra', 10, 'haCenter'), ('Kodu', 24, 'haLeft'), ('Ürün / Hizmet', 58, 'haLeft'), ('Miktar', 16, 'haRight'),
            ('Birim', 13, 'haCenter'), ('Birim Fiyat', 22, 'haRight'), ('İsk. %', 12, 'haRight'),
            ('KDV%', 11, 'haRight'), ('Tutar', 24, 'haRight')]
    h = L.band('TfrxHeader', 8, 118)
    x = 0
    for cap, w, al in cols:
        L.memo(h, x, 0, w, 8, cap, size=8, bold=True, color=WHITE, fill=ACCENT, align=al)
        x += w
    d = L.band('TfrxMasterData', 7, 130, 'Fr_TA')
    values = ['[Line#]', field('Fr_TA', 'STOK_KODU'), field('Fr_TA', 'STOK_ADI'), field('Fr_TA', 'MIKTAR'),
              field('Fr_TA', 'BIRIM'), field('Fr_TA', 'BIRIM_FIYAT'),
              '[IIF(<Fr_TA."ISK_1"> + <Fr_TA."ISK_2"> + <Fr_TA."ISK_3"> = 0, \'\', '
              'FormatFloat(\'0.##\', <Fr_TA."ISK_1">) + IIF(<Fr_TA."ISK_2"> > 0, \'+\' + FormatFloat(\'0.##\', <Fr_TA."ISK_2">), \'\') + '
              'IIF(<Fr_TA."ISK_3"> > 0, \'+\' + FormatFloat(\'0.##\', <Fr_TA."ISK_3">), \'\'))]',
              field('Fr_TA', 'KDV_ORANI'), field('Fr_TA', 'KDV_MATRAH')]
    fmts = [None, None, None, 'qty', None, 'unitprice', None, 'int', 'money']
    x = 0
    for (cap, w, al), v, fm in zip(cols, values, fmts):
        L.memo(d, x, 0, w, 7, v, size=8, align=al, fmt=fm, frame=8)
        x += w

    f = L.band('TfrxFooter', 40, 140)
    totals = [('Toplam', 'TOPLAM'), ('İskonto', 'ISKONTO_TOPLAM'), ('KDV', 'KDV_TOPLAM')]
    for i, (cap, fld) in enumerate(totals):
        y = 3 + i * 6.5
        L.memo(f, W - 80, y, 42, 6.5, cap, size=9, align='haRight', color=DARK)
        L.memo(f, W - 38, y, 38, 6.5, field('Fr_TU', fld) , size=9, align='haRight', fmt='money')
    L.shape(f, W - 80, 23, 80, 8, ACCENT)
    L.memo(f, W - 80, 23, 42, 8, 'GENEL TOPLAM', size=10, bold=True, align='haRight', color=WHITE)
    L.memo(f, W - 38, 23, 38, 8, '[FormatFloat(\'%s\', <Fr_TU."GENEL_TOPLAM">)] [Fr_TU."PARA_BIRIMI"]' % MONEY, size=10,
           bold=True, align='haRight', color=WHITE)
    L.memo(f, 0, 3, W - 86, 18, 'Yalnız: [Yazi_Tutar]', size=8, italic=True, color=DARK, valign='vaTop')

    s = L.band('TfrxReportSummary', 72, 190)
    terms = [('Ödeme Şekli', 'ODEME'), ('Teslim Süresi', 'TESLIM_SURESI'), ('Teslim Yeri', 'TESLIM_YERI'),
             ('Teslim Şekli', 'TESLIM_SEKLI'), ('Opsiyon', 'OPSIYON')]
    L.memo(s, 0, 2, 100, 7, 'SİPARİŞ ŞARTLARI' if order else 'TEKLİF ŞARTLARI', size=9, bold=True, color=ACCENT)
    L.line(s, 0, 9, 110, ACCENT)
    for i, (cap, fld) in enumerate(terms):
        y = 10 + i * 6
        L.memo(s, 0, y, 32, 6, cap, size=8, bold=True, color=DARK)
        L.memo(s, 32, y, 78, 6, field('Fr_TU', fld), size=8)
    L.memo(s, 0, 41, 110, 5, 'Banka Bilgileri', size=8, bold=True, color=DARK)
    L.memo(s, 0, 46, 110, 12, field('Fr_TU', 'BANKA_BILGILERI'), size=8, valign='vaTop', stretch=True)
    L.rich(s, 0, 60, W, 10, 'Fr_TU', 'ALT_YAZI')
    # the representative's stamp and signature
    L.memo(s, W - 62, 2, 62, 6, 'Saygılarımızla,', size=8, align='haCenter')
    L.picture(s, W - 56, 9, 50, 26, 'Fr_Kase', 'KASE')
    L.memo(s, W - 62, 36, 62, 6, field('Fr_Kase', 'ADI_SOYADI'), size=9, bold=True, align='haCenter')
    L.memo(s, W - 62, 42, 62, 5, field('Fr_Kase', 'GOREVI'), size=8, align='haCenter', color=DARK)
    L.memo(s, W - 62, 47, 62, 5, field('Fr_Kase', 'GSM_NO') + '  ' + field('Fr_Kase', 'EPOSTA'), size=7,
           align='haCenter', color=GREY)

    oph = L.band('TfrxHeader', 8, 282)
    L.memo(oph, 0, 1, 168, 7, 'ÖDEME PLANI', size=9, bold=True, color=ACCENT)
    op = L.band('TfrxMasterData', 6, 290, 'FR_OP')
    L.memo(op, 0, 0, 28, 6, field('FR_OP', 'VADE_TARIHI'), size=8, fmt='date', frame=8)
    L.memo(op, 28, 0, 100, 6, field('FR_OP', 'ACIKLAMA'), size=8, frame=8)
    L.memo(op, 128, 0, 40, 6, field('FR_OP', 'TUTAR'), size=8, fmt='money', align='haRight', frame=8)
    page_footer(L, 300, '[Fr_TU."EVRAK_NO"] numaralı ' + word.lower())
    return L


def quotation_list():
    L = Layout('Teklif Listesi', landscape=True)
    W = L.width
    t = L.band('TfrxPageHeader', 22, 0)
    L.memo(t, 0, 0, 150, 9, 'TEKLİF LİSTESİ', size=14, bold=True, color=ACCENT)
    L.memo(t, W - 60, 0, 60, 9, '[Date]', size=8, align='haRight', color=GREY, fmt='date')
    cols = [('Teklif No', 'EVRAK_NO', 24, None, 'haLeft'), ('Tarih', 'TARIH', 22, 'date', 'haCenter'),
            ('Müşteri Adı/Ünvanı', 'UNVANI', 70, None, 'haLeft'), ('Teklifin Konusu', 'TEKLIFIN_KONUSU', 55, None, 'haLeft'),
            ('Son Durum', 'TEKLIF_SON_DURUM', 28, None, 'haLeft'), ('Satış Temsilcisi', 'SATIS_TEMSILCISI', 34, None, 'haLeft'),
            ('Tutar', 'GENEL_TOPLAM', 28, 'money', 'haRight'), ('', 'PARA_BIRIMI', 16, None, 'haLeft')]
    x = 0
    for cap, fld, w, fm, al in cols:
        L.memo(t, x, 13, w, 8, cap, size=8, bold=True, color=WHITE, fill=ACCENT, align=al)
        x += w
    d = L.band('TfrxMasterData', 6.5, 30, 'Fr_TU')
    x = 0
    for cap, fld, w, fm, al in cols:
        L.memo(d, x, 0, w, 6.5, field('Fr_TU', fld), size=8, fmt=fm, align=al, frame=8)
        x += w
    s = L.band('TfrxReportSummary', 10, 45)
    L.memo(s, 0, 2, 120, 7, 'Teklif sayısı: [COUNT(MasterData2)]', size=9, bold=True)
    page_footer(L, 60)
    return L


def contract():
    L = Layout('Sözleşme')
    W = L.width
    t = L.band('TfrxReportTitle', 92, 0)
    L.picture(t, 0, 0, 45, 22, 'Fr_TN', 'SOL_LOGO')
    L.picture(t, W - 45, 0, 45, 22, 'Fr_TN', 'SAG_LOGO')
    L.memo(t, 0, 26, W, 10, 'SATIŞ SÖZLEŞMESİ', size=16, bold=True, align='haCenter', color=ACCENT)
    L.memo(t, 0, 37, W, 6, 'Sözleşme No: ' + field('Fr_TU', 'SOZLESME_NO') + '    Tarih: ' +
           '[FormatDateTime(\'dd.mm.yyyy\', <Fr_TU."SOZLESME_TARIHI">)]', size=9, align='haCenter')
    L.memo(t, 0, 47, 60, 6, '1. TARAFLAR', size=10, bold=True, color=ACCENT)
    L.memo(t, 0, 54, W / 2 - 4, 6, 'SATICI', size=8, bold=True, color=GREY)
    L.memo(t, 0, 60, W / 2 - 4, 16, field('Fr_Firma', 'UNVANI') + '\n' + field('Fr_Firma', 'ADRES_1') + ' ' +
           field('Fr_Firma', 'ADRES_2') + '\nV.D.: ' + field('Fr_Firma', 'VERGI_DAIRESI') + '  No: ' +
           field('Fr_Firma', 'VERGI_NO'), size=9, valign='vaTop')
    L.memo(t, W / 2 + 4, 54, W / 2 - 4, 6, 'ALICI', size=8, bold=True, color=GREY)
    # the customer's billing title and address when it has them, else its own
    L.memo(t, W / 2 + 4, 60, W / 2 - 4, 16, either(trimmed('FATURA_UNVANI'), trimmed('UNVANI')) + '\n' +
           either('Trim(' + trimmed('FATURA_ADRESI') + " + ' ' + " + trimmed('FATURA_ADRES_DEVAMI') + ')',
                  'Trim(' + trimmed('ADRES_1') + " + ' ' + " + trimmed('ADRES_2') + ") + ' ' + " + trimmed('ILCE') +
                  " + ' / ' + " + trimmed('IL')) +
           '\nV.D.: ' + field('Fr_TU', 'VERGI_DAIRESI') + '  No: ' + field('Fr_TU', 'VERGI_NO'), size=9, valign='vaTop')
    # one file for quotations and orders: the kind and the subject as the program names them
    L.memo(t, 0, 80, W, 10, '2. KONU: ' + field('Fr_TU', 'EVRAK_NO') + ' numaralı ' + field('Fr_TU', 'BELGE') +
           ' kapsamındaki ' + field('Fr_TU', 'KONU') + ' işinin aşağıdaki şartlarla yapılmasıdır.', size=9)
    cols = [('Ürün / Hizmet', 'STOK_ADI', 90, None, 'haLeft'), ('Miktar', 'MIKTAR', 20, 'qty', 'haRight'),
            ('Birim', 'BIRIM', 16, None, 'haCenter'), ('Birim Fiyat', 'BIRIM_FIYAT', 30, 'unitprice', 'haRight'),
            ('Tutar', 'KDV_MATRAH', 34, 'money', 'haRight')]
    h = L.band('TfrxHeader', 8, 96)
    x = 0
    for cap, fld, w, fm, al in cols:
        L.memo(h, x, 0, w, 8, cap, size=8, bold=True, color=WHITE, fill=ACCENT, align=al)
        x += w
    d = L.band('TfrxMasterData', 6.5, 106, 'Fr_TA')
    x = 0
    for cap, fld, w, fm, al in cols:
        L.memo(d, x, 0, w, 6.5, field('Fr_TA', fld), size=8, fmt=fm, align=al, frame=8, stretch=(fld == 'STOK_ADI'))
        x += w
    # the optional products and the payment plan, when the quotation has them
    oh = L.band('TfrxHeader', 10, 114)
    L.memo(oh, 0, 2, W, 7, 'OPSİYONEL ÜRÜNLER', size=9, bold=True, color=ACCENT)
    od = L.band('TfrxMasterData', 6.5, 126, 'Fr_TO')
    x = 0
    for fld, w, fm, al in [('STOK_ADI', 90, None, 'haLeft'), ('MIKTAR', 20, 'qty', 'haRight'),
                           ('BIRIM', 16, None, 'haCenter'), ('BIRIM_FIYAT', 30, 'unitprice', 'haRight'),
                           ('TUTAR', 34, 'money', 'haRight')]:
        L.memo(od, x, 0, w, 6.5, field('Fr_TO', fld), size=8, fmt=fm, align=al, frame=8, stretch=(fld == 'STOK_ADI'))
        x += w
    ph = L.band('TfrxHeader', 10, 134)
    L.memo(ph, 0, 2, W, 7, 'ÖDEME PLANI', size=9, bold=True, color=ACCENT)
    pd = L.band('TfrxMasterData', 6, 146, 'FR_OP')
    L.memo(pd, 0, 0, 28, 6, field('FR_OP', 'VADE_TARIHI'), size=8, fmt='date', frame=8)
    L.memo(pd, 28, 0, 122, 6, field('FR_OP', 'ACIKLAMA'), size=8, frame=8)
    L.memo(pd, 150, 0, 40, 6, field('FR_OP', 'TUTAR'), size=8, fmt='money', align='haRight', frame=8)
    s = L.band('TfrxReportSummary', 86, 154)
    L.memo(s, W - 90, 2, 50, 7, 'Genel Toplam (KDV dahil)', size=9, bold=True, align='haRight')
    L.memo(s, W - 40, 2, 40, 7, '[FormatFloat(\'%s\', <Fr_TU."GENEL_TOPLAM">)] [Fr_TU."PARA_BIRIMI"]' % MONEY, size=9,
           bold=True, align='haRight')
    L.memo(s, 0, 12, W, 6, '3. ÖDEME VE TESLİM', size=10, bold=True, color=ACCENT)
    # a payment plan, when there is one, is the payment: not the terms typed before it was made
    plan = pd['name']
    L.memo(s, 0, 19, W, 18, 'Ödeme: [IIF(COUNT(%s) > 0, \'Yukarıdaki ödeme planına göre, \' + IntToStr(COUNT(%s)) + '
           '\' ödemede, toplam \' + FormatFloat(\'%s\', SUM(<FR_OP."TUTAR">, %s)) + \' \' + <Fr_TU."PARA_BIRIMI">, '
           '<Fr_TU."ODEME">)]' % (plan, plan, MONEY, plan) + '\nTeslim süresi: ' + field('Fr_TU', 'TESLIM_SURESI') +
           '\nTeslim yeri: ' + field('Fr_TU', 'TESLIM_YERI') + '\nTeslim şekli: ' + field('Fr_TU', 'TESLIM_SEKLI'),
           size=9, valign='vaTop')
    L.memo(s, 0, 40, W, 6, '4. GENEL ŞARTLAR', size=10, bold=True, color=ACCENT)
    L.rich(s, 0, 47, W, 12, 'Fr_TN', 'SIPARIS_GENEL_SARTLAR')
    L.memo(s, 0, 64, W / 2 - 4, 6, 'SATICI', size=9, bold=True, align='haCenter')
    L.memo(s, W / 2 + 4, 64, W / 2 - 4, 6, 'ALICI', size=9, bold=True, align='haCenter')
    L.memo(s, 0, 70, W / 2 - 4, 6, field('Fr_Kase', 'ADI_SOYADI'), size=9, align='haCenter')
    L.memo(s, W / 2 + 4, 70, W / 2 - 4, 6, field('Fr_TU', 'ONLARDAN_ILGILI'), size=9, align='haCenter')
    L.line(s, 10, 84, W / 2 - 24)
    L.line(s, W / 2 + 14, 84, W / 2 - 24)
    page_footer(L, 210)
    return L


def simple_list(title, cols, name, child=None):
    L = Layout(name, landscape=True)
    W = L.width
    t = L.band('TfrxPageHeader', 22, 0)
    L.memo(t, 0, 0, 150, 9, title, size=14, bold=True, color=ACCENT)
    L.memo(t, W - 60, 0, 60, 9, '[Date]', size=8, align='haRight', color=GREY, fmt='date')
    x = 0
    for cap, fld, w, fm, al in cols:
        L.memo(t, x, 13, w, 8, cap, size=8, bold=True, color=WHITE, fill=ACCENT, align=al)
        x += w
    # A row without detail rows (a call without products) is printed all the same.
    d = L.band('TfrxMasterData', 6.5, 30, 'Fr_TU', {'Stretched': 'True', 'PrintIfDetailEmpty': 'True'})
    x = 0
    for cap, fld, w, fm, al in cols:
        L.memo(d, x, 0, w, 6.5, field('Fr_TU', fld), size=8, fmt=fm, align=al, frame=8, stretch=True)
        x += w
    if child:
        c = L.band('TfrxDetailData', 5.5, 40, 'Fr_TA')
        x = 20
        for cap, fld, w, fm, al in child:
            L.memo(c, x, 0, w, 5.5, field('Fr_TA', fld), size=7, fmt=fm, align=al, color=DARK)
            x += w
    s = L.band('TfrxReportSummary', 10, 50)
    L.memo(s, 0, 2, 120, 7, 'Kayıt sayısı: [COUNT(MasterData2)]', size=9, bold=True)
    page_footer(L, 60)
    return L


def main(folder):
    os.makedirs(folder, exist_ok=True)
    standard_quotation().write(os.path.join(folder, 'Standart_Teklif.fr3'))
    standard_quotation(order=True).write(os.path.join(folder, 'Standart_Siparis.fr3'))
    quotation_list().write(os.path.join(folder, 'Teklif_Listesi.fr3'))
    contract().write(os.path.join(folder, 'Sozlesme.fr3'))
    simple_list('RANDEVU LİSTESİ', [
        ('Tarih', 'TARIH', 22, 'date', 'haCenter'), ('Saat', 'SAAT', 14, 'time', 'haCenter'),
        ('Müşteri', 'UNVANI', 62, None, 'haLeft'), ('Konu', 'KONU', 60, None, 'haLeft'), ('Yer', 'YER', 40, None, 'haLeft'),
        ('Görevlendirilen', 'GOREVLENDIRILEN', 40, None, 'haLeft'), ('Durumu', 'DURUMU', 39, None, 'haLeft')],
        'Randevu Listesi').write(os.path.join(folder, 'Randevu.fr3'))
    simple_list('GÖREV LİSTESİ', [
        ('Başlama', 'BASLAMA_TARIHI', 22, 'date', 'haCenter'), ('Bitiş', 'BITIS_TARIHI', 22, 'date', 'haCenter'),
        ('Müşteri', 'UNVANI', 60, None, 'haLeft'), ('Konu', 'KONU', 62, None, 'haLeft'), ('Öncelik', 'ONCELIK', 24, None, 'haLeft'),
        ('Görevlendirilen', 'GOREVLENDIRILEN', 45, None, 'haLeft'), ('Durumu', 'DURUMU', 42, None, 'haLeft')],
        'Görev Listesi').write(os.path.join(folder, 'Gorev.fr3'))
    simple_list('GÖRÜŞME LİSTESİ', [
        ('Tarih', 'TARIH', 22, 'date', 'haCenter'), ('Saat', 'SAAT', 14, 'time', 'haCenter'),
        ('Müşteri', 'UNVANI', 60, None, 'haLeft'), ('İlgili Kişi', 'ILGILI_KISI', 36, None, 'haLeft'),
        ('Konu', 'KONU', 60, None, 'haLeft'), ('Görüşme Şekli', 'GORUSME_SEKLI', 32, None, 'haLeft'),
        ('Personel', 'ILGILI_PERSONEL', 53, None, 'haLeft')],
        'Görüşme Listesi',
        child=[('Kodu', 'STOK_KODU', 30, None, 'haLeft'), ('Ürün', 'STOK_ADI', 90, None, 'haLeft'),
               ('Miktar', 'MIKTAR', 20, 'qty', 'haRight'), ('Birim', 'BIRIM', 16, None, 'haLeft')]
    ).write(os.path.join(folder, 'Cagri.fr3'))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'Rapor'))
