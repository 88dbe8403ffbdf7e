/*
 * Checks kv::IniFile and kv::IniSnapshot against real files in a temporary folder that is new for
 * each test. Most tests write raw bytes, call one of the two classes and compare the value read or
 * the bytes left on disk. Tables of cases drive the parts with many variants: reading quirks, the
 * size limit, file modes, edits, round trips and refusals. Files are compared as bytes rather than
 * text, so line endings, a byte order mark and the encoding count as part of the result. Where
 * both classes can answer a question, several tests ask both and expect the same answer.
 */
#include "ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// QString, which these macros open when Qt is built with one. Failed comparisons then show the
// text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, is
// recorded as a failure, and the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    // No QIODevice::Text, so "\r\n" and "\n" reach the disk exactly as given. The destructor
    // closes and flushes the file before the caller goes on to read it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Gives the bytes without any line-ending translation. A file that cannot be opened gives an empty
// array, the same as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a multi-byte sequence cut off at the end count as an error. By default the
    // decoder would keep the partial bytes and wait for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object. Storing it in a QString is what runs the conversion, so this
    // must come before hasError().
    const QString ignored = utf8.decode(bytes);
    return !utf8.hasError();
}

// GoogleTest builds a new fixture object for each test, so tests share no files, and the folder is
// removed with the object.
class IniTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Only builds the path. The file exists once a test or the code under test has written it.
    QString file(const QString &name = u"test.ini"_s) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------- reading

// One file holding the quirks found in hand-edited Ayarlar files.
const QByteArray kReadFixture = QByteArrayLiteral("; written by hand\r\n"
                                                  "orphan=before any section\r\n"
                                                  "[DB_YOL]\r\n"
                                                  "Veri Tabani Yol=C:\\Kavrin\\DATA.FDB\r\n"
                                                  "  Veri Tabani Kullanici   =   SYSDBA   \r\n"
                                                  "Veri Tabani Sifre=\"masterkey\"\r\n"
                                                  "Tek='x'\r\n"
                                                  "Uyumsuz=\"abc'\r\n"
                                                  "Icerden=a \"b\" c\r\n"
                                                  "Esit=a=b=c\r\n"
                                                  "this line is broken\r\n"
                                                  "=no key\r\n"
                                                  "[unterminated header\r\n"
                                                  "# hash comment=ignored\r\n"
                                                  "; semi=ignored\r\n"
                                                  "Bos=\r\n"
                                                  "Veri Tabani Yol=second occurrence\r\n"
                                                  "\r\n"
                                                  "[ACILIS]\r\n"
                                                  "ANIMSA=1\r\n"
                                                  "[\xC5\x9EUBE]\r\n"
                                                  "G\xC3\xBC\xC3\xA7 De\xC4\x9F"
                                                  "er=42\r\n"
                                                  "[ Bos Bolum ]\r\n"
                                                  "[db_yol]\r\n"
                                                  "Sonra=merged");

struct ReadCase
{
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char *name;
    QString section;
    QString key;
    // Returned when the key is not found. Cases with "d" or "yok" use it to tell a missing key
    // from an empty value.
    QString defaultValue;
    QString expected;
};

// Without this, GoogleTest would show a failing parameter as a dump of its raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Uses WithParamInterface because IniTest already derives from ::testing::Test. TestWithParam
// would bring in that base a second time.
class IniReadTest : public IniTest, public ::testing::WithParamInterface<ReadCase>
{
};

// Asks both the file class and a snapshot, so the two ways of reading cannot drift apart.
TEST_P(IniReadTest, ReadsValue)
{
    writeBytes(file(), kReadFixture);
    const ReadCase &c = GetParam();
    EXPECT_EQ(kv::IniFile(file()).readString(c.section, c.key, c.defaultValue), c.expected);
    EXPECT_EQ(kv::IniSnapshot::load(file()).readString(c.section, c.key, c.defaultValue), c.expected);
}

// The cases lean on the order of lines in kReadFixture. "Bos" stands after "[unterminated header",
// so finding it under DB_YOL also shows that a header without ']' does not end the section.
// "Sonra" is in the later [db_yol] block, which counts as the same section. Quotes go only as a
// matching pair around the whole value: "masterkey" loses them, while "abc' keeps both marks. A
// QString() as expected value equals an empty string too, since Qt compares null and empty strings
// as equal.
INSTANTIATE_TEST_SUITE_P(
    Quirks, IniReadTest,
    ::testing::Values(
        ReadCase{"KeyWithSpaces_FirstDuplicateWins",
                 u"DB_YOL"_s,
                 u"Veri Tabani Yol"_s,
                 {},
                 u"C:\\Kavrin\\DATA.FDB"_s},
        ReadCase{"CaseInsensitiveAndTrimmed", u"db_yol"_s, u"veri tabani kullanici"_s, {}, u"SYSDBA"_s},
        ReadCase{"DoubleQuotesRemoved", u"DB_YOL"_s, u"Veri Tabani Sifre"_s, {}, u"masterkey"_s},
        ReadCase{"SingleQuotesRemoved", u"DB_YOL"_s, u"Tek"_s, {}, u"x"_s},
        ReadCase{"UnmatchedQuotesKept", u"DB_YOL"_s, u"Uyumsuz"_s, {}, u"\"abc'"_s},
        ReadCase{"InnerQuotesKept", u"DB_YOL"_s, u"Icerden"_s, {}, u"a \"b\" c"_s},
        ReadCase{"SplitAtFirstEquals", u"DB_YOL"_s, u"Esit"_s, {}, u"a=b=c"_s},
        ReadCase{"EmptyValueIsNotDefault", u"DB_YOL"_s, u"Bos"_s, u"d"_s, QString()},
        ReadCase{"MalformedLineIsNoKey", u"DB_YOL"_s, u"this line is broken"_s, u"d"_s, u"d"_s},
        ReadCase{"HashComment", u"DB_YOL"_s, u"# hash comment"_s, u"d"_s, u"d"_s},
        ReadCase{"SemicolonComment", u"DB_YOL"_s, u"; semi"_s, u"d"_s, u"d"_s},
        ReadCase{"LineBeforeSectionsIgnored", u"DB_YOL"_s, u"orphan"_s, u"d"_s, u"d"_s},
        ReadCase{"SectionAfterMalformedLines", u"ACILIS"_s, u"ANIMSA"_s, {}, u"1"_s},
        ReadCase{"TurkishNamesCaseInsensitive", u"şube"_s, u"GÜÇ DEĞER"_s, {}, u"42"_s},
        ReadCase{"RepeatedSectionIsSearchedToo", u"DB_YOL"_s, u"Sonra"_s, {}, u"merged"_s},
        ReadCase{"KeyOfOtherSection", u"ACILIS"_s, u"Tek"_s, u"d"_s, u"d"_s},
        ReadCase{"MissingSection", u"UYARI"_s, u"DURUM"_s, {}, QString()},
        ReadCase{"MissingKeyDefault", u"ACILIS"_s, u"FIRMA"_s, u"yok"_s, u"yok"_s}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// Sections and keys come in order of first appearance and in their first spelling. [db_yol] adds
// no second section, but its key "Sonra" joins the end of the DB_YOL list. The repeated "Veri
// Tabani Yol" is listed once.
TEST_F(IniTest, ListsSectionsAndKeysOnce)
{
    writeBytes(file(), kReadFixture);
    const kv::IniFile ini(file());
    const kv::IniSnapshot snapshot = ini.snapshot();
    const QStringList sections{u"DB_YOL"_s, u"ACILIS"_s, u"ŞUBE"_s, u"Bos Bolum"_s};
    const QStringList keys{u"Veri Tabani Yol"_s, u"Veri Tabani Kullanici"_s, u"Veri Tabani Sifre"_s, u"Tek"_s,
                           u"Uyumsuz"_s, u"Icerden"_s, u"Esit"_s, u"Bos"_s, u"Sonra"_s};
    EXPECT_EQ(ini.sections(), sections);
    EXPECT_EQ(snapshot.sections(), sections);
    EXPECT_EQ(ini.keys(u"db_yol"_s), keys);
    EXPECT_EQ(snapshot.keys(u"db_yol"_s), keys);
    // The header is written "[ Bos Bolum ]". It is listed without the outer spaces although it has
    // no keys.
    EXPECT_TRUE(ini.keys(u"Bos Bolum"_s).isEmpty());
    EXPECT_TRUE(snapshot.keys(u"Bos Bolum"_s).isEmpty());
}

// A snapshot answers from the one reading it made: later changes to the file are not seen.
TEST_F(IniTest, SnapshotAnswersFromItsOneReading)
{
    writeBytes(file(), "[DB_YOL]\r\nVeri Tabani Yol=/srv/veri\r\n");
    const kv::IniSnapshot snapshot = kv::IniSnapshot::load(file());
    // Removing the file altogether means a right answer below can only come from what the snapshot
    // holds in memory.
    ASSERT_TRUE(QFile::remove(file()));
    EXPECT_TRUE(snapshot.ok());
    EXPECT_EQ(snapshot.readString(u"db_yol"_s, u"VERI TABANI YOL"_s), u"/srv/veri"_s);
    // An IniFile goes to the disk, finds no file and gives the default, here an empty string.
    EXPECT_EQ(kv::IniFile(file()).readString(u"DB_YOL"_s, u"Veri Tabani Yol"_s), QString());
}

// ---------------------------------------------------------------- size limit

struct SizeCase
{
    const char *name;
    // Exact length in bytes of the file the test builds.
    qint64 size;
    // Whether a file of this size is expected to load.
    bool read;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniSizeTest : public IniTest, public ::testing::WithParamInterface<SizeCase>
{
};

// A valid head padded with comment lines up to the size: only the size decides.
TEST_P(IniSizeTest, FilesOverTheLimitAreRefusedNamingTheFile)
{
    const SizeCase &c = GetParam();
    // The setting sits at the very start, so a reader that took in only part of a file that is too
    // big would still find it. Getting the default instead shows that the file is refused as a
    // whole.
    QByteArray bytes = "[DB_YOL]\r\nVeri Tabani Yol=/srv/veri\r\n";
    while (bytes.size() < c.size)
        bytes += "; " + QByteArray(qMin<qint64>(1000, c.size - bytes.size()), 'x') + "\r\n";
    // The last comment line can overshoot by up to four bytes, its "; " and line break. With 10
    // bytes missing the loop adds 14, and this cuts the 4 extra. Only padding is cut, so the
    // setting stays whole.
    bytes.truncate(c.size);
    const QString path = file(u"Db_Ayar.ini"_s);
    writeBytes(path, bytes);

    const kv::IniSnapshot snapshot = kv::IniSnapshot::load(path);
    EXPECT_EQ(snapshot.ok(), c.read);
    // The default differs from the stored path, so a refused file cannot pass for one that was
    // read.
    const QString expected = c.read ? u"/srv/veri"_s : u"yok"_s;
    EXPECT_EQ(snapshot.readString(u"DB_YOL"_s, u"Veri Tabani Yol"_s, u"yok"_s), expected);
    EXPECT_EQ(kv::IniFile(path).readString(u"DB_YOL"_s, u"Veri Tabani Yol"_s, u"yok"_s), expected);
    if (!c.read) {
        // The message shows the path with the platform's own separators, so the expected path is
        // converted before the search.
        EXPECT_TRUE(snapshot.error().contains(QDir::toNativeSeparators(path)))
            << snapshot.error().toStdString();
        EXPECT_TRUE(snapshot.error().contains(u"çok büyük"_s)) << snapshot.error().toStdString();
        EXPECT_TRUE(snapshot.sections().isEmpty());
        // Writing would have to read it first: refused, and the file stays as it was.
        EXPECT_FALSE(kv::IniFile(path).writeString(u"DB_YOL"_s, u"Veri Tabani Yol"_s, u"/baska"_s));
        // Compares the whole content, so a write that cut the file short or replaced it would show
        // up here.
        EXPECT_EQ(readBytes(path), bytes);
    }
}

// The limit itself is still allowed and one byte more is not, which pins the comparison down to
// the exact byte.
INSTANTIATE_TEST_SUITE_P(Limit, IniSizeTest,
                         ::testing::Values(SizeCase{"AtTheLimit", kv::IniSnapshot::maxFileSize, true},
                                           SizeCase{"OneByteOver", kv::IniSnapshot::maxFileSize + 1, false},
                                           SizeCase{"FarOver", 8 * kv::IniSnapshot::maxFileSize, false}),
                         [](const ::testing::TestParamInfo<SizeCase> &info) {
                             return std::string(info.param.name);
                         });

// A folder in the file's place cannot be read, whoever runs the test (root reads any file).
TEST_F(IniTest, UnreadableFileIsNamed)
{
    // Takes the name file() gives by default, so the load below meets the folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"test.ini"_s));
    const kv::IniSnapshot snapshot = kv::IniSnapshot::load(file());
    EXPECT_FALSE(snapshot.ok());
    EXPECT_TRUE(snapshot.error().contains(QDir::toNativeSeparators(file())));
    // After a failed load a lookup still works and gives the caller's default. Callers that need
    // to tell this from a missing key have to ask ok().
    EXPECT_EQ(snapshot.readString(u"A"_s, u"k"_s, u"d"_s), u"d"_s);
}

// ---------------------------------------------------------------- permissions

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Mode 0644 in Unix terms, against 0600 for kOwnerOnly.
constexpr QFileDevice::Permissions kEveryoneReads =
    kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// What ls shows: the owner's, group's and others' bits.
QFileDevice::Permissions modeOf(const QString &path)
{
    // Qt also reports the rights of the user running the test in separate User bits. Left in, they
    // would make the result differ from the plain owner, group and other constants it is compared
    // with.
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

struct AccessCase
{
    const char *name;
    // The mode the IniFile is opened with. OwnerOnly is expected to narrow the file's rights on a
    // write, Shared to leave them alone.
    kv::IniFile::Access access;
    bool fileBefore; // else the write creates it
    QString value;   // the same as the file's makes the write change no byte
    // The exact mode expected after the write.
    QFileDevice::Permissions after;
};

void PrintTo(const AccessCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniAccessTest : public IniTest, public ::testing::WithParamInterface<AccessCase>
{
};

// Checks the mode after a write in two ways, by the bits on disk and by isReadableByOthers(), and
// then that the value itself arrived.
TEST_P(IniAccessTest, SecretsAreWrittenForTheOwnerAlone)
{
    const AccessCase &c = GetParam();
    const QString path = file(u"Db_Ayar.ini"_s);
    if (c.fileBefore) {
        writeBytes(path, "[DB_YOL]\r\nVeri Tabani Sifre=eski\r\n");
        // Set explicitly because the mode of a newly created file depends on the umask of whoever
        // runs the test.
        ASSERT_TRUE(QFile::setPermissions(path, kEveryoneReads));
        // Makes sure the file really starts out open to others. Otherwise the tightening cases
        // would pass without anything being tightened.
        ASSERT_TRUE(kv::IniFile::isReadableByOthers(path));
    }
    kv::IniFile ini(path, c.access);
    ASSERT_TRUE(ini.writeString(u"DB_YOL"_s, u"Veri Tabani Sifre"_s, c.value));
    EXPECT_EQ(modeOf(path), c.after);
    // The expected answer is worked out from the mode: 0644 has the group and other read bits and
    // gives true, 0600 has neither and gives false.
    EXPECT_EQ(kv::IniFile::isReadableByOthers(path), bool(c.after & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    EXPECT_EQ(ini.readString(u"DB_YOL"_s, u"Veri Tabani Sifre"_s), c.value);
}

// "eski" is already the stored value, so that case shows the rights are narrowed even if the
// content stays the same. The Shared case does change the content, from "eski" to "yeni", and must
// still leave 0644.
INSTANTIATE_TEST_SUITE_P(
    Modes, IniAccessTest,
    ::testing::Values(
        AccessCase{"NewSecretFile", kv::IniFile::Access::OwnerOnly, false, u"gizli"_s, kOwnerOnly},
        AccessCase{"ReadableSecretFileTightened", kv::IniFile::Access::OwnerOnly, true, u"gizli"_s,
                   kOwnerOnly},
        AccessCase{"TightenedEvenWhenNothingChanges", kv::IniFile::Access::OwnerOnly, true, u"eski"_s,
                   kOwnerOnly},
        AccessCase{"SharedFileKeepsItsMode", kv::IniFile::Access::Shared, true, u"yeni"_s, kEveryoneReads}),
    [](const ::testing::TestParamInfo<AccessCase> &info) { return std::string(info.param.name); });

// A missing file is no error for reading: values fall back to the default and the lists are empty.
// The last check makes sure that asking did not create the file.
TEST_F(IniTest, MissingFileReadsAsEmptyAndIsNotCreated)
{
    const kv::IniFile ini(file(u"Acilis.ini"_s));
    EXPECT_EQ(ini.readString(u"ACILIS"_s, u"FIRMA"_s), QString());
    EXPECT_EQ(ini.readString(u"ACILIS"_s, u"FIRMA"_s, u"01"_s), u"01"_s);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_TRUE(ini.keys(u"ACILIS"_s).isEmpty());
    EXPECT_FALSE(QFile::exists(file(u"Acilis.ini"_s)));
}

// The mark is the three bytes EF BB BF. If it stayed in the text, the first line would not start
// with '[', and DURUM would count as a line before any section.
TEST_F(IniTest, Utf8BomIsNotPartOfFirstHeader)
{
    writeBytes(file(), QByteArrayLiteral("\xEF\xBB\xBF[UYARI]\r\nDURUM=1\r\n"));
    EXPECT_EQ(kv::IniFile(file()).readString(u"UYARI"_s, u"DURUM"_s), u"1"_s);
}

// Older Windows programs saved the files in code page 1254.
const QByteArray kCp1254File = QByteArrayLiteral("[ACILIS]\r\n"
                                                 "FIRMA=\xDE\xDDRKET \xD0\xFC\xE7l\xFC \x80\r\n"
                                                 "KULLANICI=\xFD\xFE\xF0\xF6\xE7\r\n"
                                                 "[\xDEUBE]\r\n"
                                                 "AD=\xC7"
                                                 "ar\xFE\xFD\r\n");

// The bytes DE DD are not valid UTF-8, while in code page 1254 they are "Ş" and "İ". The byte 80
// is "€" there, which ISO 8859-9 does not have. Section names are decoded the same way as values.
TEST_F(IniTest, ReadsWindows1254File)
{
    writeBytes(file(), kCp1254File);
    const kv::IniFile ini(file());
    EXPECT_EQ(ini.readString(u"ACILIS"_s, u"FIRMA"_s), u"ŞİRKET Ğüçlü €"_s);
    EXPECT_EQ(ini.readString(u"ACILIS"_s, u"KULLANICI"_s), u"ışğöç"_s);
    EXPECT_EQ(ini.readString(u"ŞUBE"_s, u"AD"_s), u"Çarşı"_s);
}

// Adding one key recodes the whole file, since a UTF-8 line among 1254 lines would leave a file
// that no single encoding can read. Line order and CRLF breaks stay, and the new key goes after
// the last one of its section.
TEST_F(IniTest, WritingIntoWindows1254FileConvertsItToUtf8)
{
    writeBytes(file(), kCp1254File);
    kv::IniFile ini(file());
    ASSERT_TRUE(ini.writeString(u"ACILIS"_s, u"SIFRE"_s, u"şifre"_s));

    EXPECT_EQ(readBytes(file()), u"[ACILIS]\r\n"
                                 u"FIRMA=ŞİRKET Ğüçlü €\r\n"
                                 u"KULLANICI=ışğöç\r\n"
                                 u"SIFRE=şifre\r\n"
                                 u"[ŞUBE]\r\n"
                                 u"AD=Çarşı\r\n"_s.toUtf8());
    // Reads a value the write did not touch, to show that the converted file is now taken as
    // UTF-8.
    EXPECT_EQ(ini.readString(u"ŞUBE"_s, u"AD"_s), u"Çarşı"_s);
}

// ---------------------------------------------------------------- writing

struct WriteCase
{
    const char *name;
    // Kept as bytes, like the expected result, so that line breaks and a byte order mark are
    // compared exactly.
    QByteArray before;
    QString section;
    QString key;
    QString value;
    QByteArray after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniWriteTest : public IniTest, public ::testing::WithParamInterface<WriteCase>
{
};

// Everything but the one affected line must come back byte for byte.
TEST_P(IniWriteTest, ChangesOnlyTheKey)
{
    const WriteCase &c = GetParam();
    writeBytes(file(), c.before);
    kv::IniFile ini(file());
    ASSERT_TRUE(ini.writeString(c.section, c.key, c.value));
    EXPECT_EQ(readBytes(file()), c.after);
    // The bytes can be as expected and still be read differently, for example when quotes were
    // added, so the value is read back as well.
    EXPECT_EQ(ini.readString(c.section, c.key), c.value);
}

// A replaced value keeps the line's own key spelling and the spaces around '='. A new key goes
// right after the last entry of the section's first block: "x=1", "broken" becomes "x=1", "k=v",
// "broken". New lines take the break the file already uses, and CRLF if it is empty. A new section
// gets one blank line before it unless the file is empty or already ends with one. Reading trims
// spaces and strips a pair of quotes, so "  pad " and 'x' are written inside double quotes to
// survive.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IniWriteTest,
    ::testing::Values(
        WriteCase{"ReplaceKeepsCommentsMalformedAndSpacing_Crlf",
                  "; Kavrin ayarlari\r\n"
                  "[DB_YOL]\r\n"
                  "Veri Tabani Yol = eski\r\n"
                  "bozuk satir\r\n"
                  "=\r\n"
                  "  Veri Tabani Sifre\t=\tx  \r\n"
                  "\r\n"
                  "# son\r\n"
                  "[ACILIS]\r\n"
                  "ANIMSA=1\r\n",
                  u"db_yol"_s, u"veri tabani yol"_s, u"C:\\Veri\\YENI.FDB"_s,
                  "; Kavrin ayarlari\r\n"
                  "[DB_YOL]\r\n"
                  "Veri Tabani Yol = C:\\Veri\\YENI.FDB\r\n"
                  "bozuk satir\r\n"
                  "=\r\n"
                  "  Veri Tabani Sifre\t=\tx  \r\n"
                  "\r\n"
                  "# son\r\n"
                  "[ACILIS]\r\n"
                  "ANIMSA=1\r\n"},
        WriteCase{"NewKeyAfterLastEntryOfSection_Lf", "[A]\nx=1\nbroken\n\n; about B\n[B]\ny=2\n", u"A"_s,
                  u"Yeni Anahtar"_s, u"3"_s, "[A]\nx=1\nYeni Anahtar=3\nbroken\n\n; about B\n[B]\ny=2\n"},
        WriteCase{"NewKeyIntoEmptySection", "[A]\n[B]\ny=2\n", u"a"_s, u"k"_s, u"v"_s,
                  "[A]\nk=v\n[B]\ny=2\n"},
        WriteCase{"NewKeyIntoFirstBlockOfRepeatedSection", "[A]\nx=1\n[B]\n[A]\nz=2\n", u"A"_s, u"k"_s,
                  u"v"_s, "[A]\nx=1\nk=v\n[B]\n[A]\nz=2\n"},
        WriteCase{"NewKeyWhenLastLineHasNoBreak", "[A]\nx=1", u"A"_s, u"y"_s, u"2"_s, "[A]\nx=1\ny=2\n"},
        WriteCase{"NewSectionAtEnd_Crlf", "[A]\r\nx=1\r\n", u"UYARI"_s, u"DURUM"_s, u"1"_s,
                  "[A]\r\nx=1\r\n\r\n[UYARI]\r\nDURUM=1\r\n"},
        WriteCase{"NewSectionAfterTrailingBlankLine", "[A]\nx=1\n\n", u"B"_s, u"y"_s, u"2"_s,
                  "[A]\nx=1\n\n[B]\ny=2\n"},
        WriteCase{"NewSectionWhenLastLineHasNoBreak", "[A]\r\nx=1", u"B"_s, u"y"_s, u"2"_s,
                  "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"EmptyFileGetsCrlf", "", u"ACILIS"_s, u"ANIMSA"_s, u"0"_s, "[ACILIS]\r\nANIMSA=0\r\n"},
        WriteCase{"OnlyFirstDuplicateReplaced", "[A]\nk=1\nk=2\n", u"A"_s, u"K"_s, u"3"_s, "[A]\nk=3\nk=2\n"},
        WriteCase{"KeyBeforeAnySectionUntouched", "k=0\n[A]\nk=1\n", u"A"_s, u"k"_s, u"9"_s,
                  "k=0\n[A]\nk=9\n"},
        WriteCase{"EmptyValue", "[A]\nk=1\n", u"A"_s, u"k"_s, QString(), "[A]\nk=\n"},
        WriteCase{"ValueWithSpacesIsQuoted", "[A]\nk=1\n", u"A"_s, u"k"_s, u"  pad "_s,
                  "[A]\nk=\"  pad \"\n"},
        WriteCase{"QuotedValueKeepsItsQuotes", "[A]\nk=1\n", u"A"_s, u"k"_s, u"'x'"_s, "[A]\nk=\"'x'\"\n"},
        WriteCase{"BomKept", "\xEF\xBB\xBF[A]\nk=1\n", u"A"_s, u"k"_s, u"2"_s, "\xEF\xBB\xBF[A]\nk=2\n"}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// The first write creates the file and its section, with no blank line on top. The second finds
// that section and adds its key below instead of starting another one.
TEST_F(IniTest, CreatesMissingFileWithCrlf)
{
    kv::IniFile ini(file(u"Db_Ayar.ini"_s));
    ASSERT_TRUE(ini.writeString(u"DB_YOL"_s, u"Veri Tabani Yol"_s, u"localhost:/srv/kv.fdb"_s));
    ASSERT_TRUE(ini.writeString(u"DB_YOL"_s, u"Veri Tabani Kullanici"_s, u"SYSDBA"_s));
    EXPECT_EQ(
        readBytes(file(u"Db_Ayar.ini"_s)),
        QByteArray("[DB_YOL]\r\nVeri Tabani Yol=localhost:/srv/kv.fdb\r\nVeri Tabani Kullanici=SYSDBA\r\n"));
}

// Writing creates a missing file but not a missing folder.
TEST_F(IniTest, MissingFolderFailsAndCreatesNothing)
{
    kv::IniFile ini(dir.filePath(u"Ayarlar/Db_Ayar.ini"_s));
    EXPECT_FALSE(ini.writeString(u"DB_YOL"_s, u"Veri Tabani Yol"_s, u"x"_s));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"Ayarlar"_s)));
    // Hidden and system entries are listed too, so a temporary file left behind by the failed
    // write would be noticed.
    EXPECT_TRUE(
        QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

class IniRoundTripTest : public IniTest, public ::testing::WithParamInterface<QString>
{
};

TEST_P(IniRoundTripTest, ValueReadsBackUnchanged)
{
    // The new FIRMA key belongs after the last key of ACILIS, which is also the end of this text.
    // That is why the file must still start with these exact bytes after both writes.
    const QByteArray neighbours = QByteArrayLiteral("[ACILIS]\r\nANIMSA=1\r\nKULLANICI=ADMIN\r\n");
    writeBytes(file(), neighbours);
    kv::IniFile ini(file());
    ASSERT_TRUE(ini.writeString(u"ACILIS"_s, u"FIRMA"_s, GetParam()));
    // A second write with Turkish letters in the section and key, so that names have to survive
    // the round trip as well as values.
    ASSERT_TRUE(ini.writeString(u"ŞİRKET"_s, u"Kullanıcı Adı"_s, GetParam()));

    EXPECT_EQ(ini.readString(u"ACILIS"_s, u"FIRMA"_s), GetParam());
    EXPECT_EQ(ini.readString(u"ŞİRKET"_s, u"Kullanıcı Adı"_s), GetParam());
    EXPECT_EQ(ini.readString(u"ACILIS"_s, u"KULLANICI"_s), u"ADMIN"_s);
    const QByteArray bytes = readBytes(file());
    EXPECT_TRUE(bytes.startsWith(neighbours));
    EXPECT_TRUE(isValidUtf8(bytes));
    // Holds for values that get quoted too, since the quotes go around the text and leave it
    // unchanged inside.
    EXPECT_TRUE(bytes.contains(GetParam().toUtf8())) << "stored as UTF-8";
}

// These values look like ini syntax or would be altered by reading: '=' also splits a line, ';'
// and '#' also start comments, outer spaces are trimmed and paired quotes are stripped.
// Backslashes must stay single, not be taken as escapes.
INSTANTIATE_TEST_SUITE_P(Values, IniRoundTripTest,
                         ::testing::Values(u"ğüşıöçİĞÜŞÖÇ"_s, u"a=b"_s, u"  spaced  "_s, u"\"quoted\""_s,
                                           u"x;y#z"_s, u"C:\\Program Files\\Kavrin\\DATA.FDB"_s, u"\""_s,
                                           u"€"_s));

struct RejectCase
{
    const char *name;
    QString section;
    QString key;
    QString value;
};

void PrintTo(const RejectCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniRejectTest : public IniTest, public ::testing::WithParamInterface<RejectCase>
{
};

// Names and values an ini line cannot carry are refused rather than written
// in a way that would read back differently or break neighbouring lines.
TEST_P(IniRejectTest, LeavesFileUntouched)
{
    // A file with valid content, so that a refused write that still touched it would show as a
    // difference.
    const QByteArray before = QByteArrayLiteral("[A]\r\nk=1\r\n");
    writeBytes(file(), before);
    const RejectCase &c = GetParam();
    EXPECT_FALSE(kv::IniFile(file()).writeString(c.section, c.key, c.value));
    EXPECT_EQ(readBytes(file()), before);
}

// Each case has one bad part. The key "  " is empty once trimmed. "k=x" with value "v" would read
// back as key "k" with value "x=v", and ";k" would turn into a comment. The value "1\r\n[B]" would
// open a section B, and the lines after it would fall into that section.
INSTANTIATE_TEST_SUITE_P(Invalid, IniRejectTest,
                         ::testing::Values(RejectCase{"EmptySection", QString(), u"k"_s, u"v"_s},
                                           RejectCase{"BracketInSection", u"A]B"_s, u"k"_s, u"v"_s},
                                           RejectCase{"EmptyKey", u"A"_s, u"  "_s, u"v"_s},
                                           RejectCase{"EqualsInKey", u"A"_s, u"k=x"_s, u"v"_s},
                                           RejectCase{"CommentKey", u"A"_s, u";k"_s, u"v"_s},
                                           RejectCase{"HeaderKey", u"A"_s, u"[k"_s, u"v"_s},
                                           RejectCase{"LineBreakInKey", u"A"_s, u"k\nx"_s, u"v"_s},
                                           RejectCase{"LineBreakInValue", u"A"_s, u"k"_s, u"1\r\n[B]"_s}),
                         [](const ::testing::TestParamInfo<RejectCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
