/*
  Company registry database (FIRMA.FDB): the companies of the installation,
  each with the base name of its own database file, and the users who may
  sign in, with their rights and the contact details printed on documents.
  One registry serves all companies. Created with default character set UTF8.
*/

CREATE SEQUENCE GEN_FIRMA_TANIM_ID;
CREATE SEQUENCE GEN_KULLANICI_ID;

CREATE TABLE FIRMA_TANIM (
  ID              INTEGER NOT NULL PRIMARY KEY,
  FIRMA_KODU      VARCHAR(50),
  UNVANI          VARCHAR(200),
  ADRES_1         VARCHAR(250),
  ADRES_2         VARCHAR(250),
  POSTA_KODU      VARCHAR(20),
  ILCE            VARCHAR(100),
  IL              VARCHAR(100),
  TELEFON_1       VARCHAR(30),
  TELEFON_2       VARCHAR(30),
  FAKS            VARCHAR(30),
  GSM             VARCHAR(30),
  VERGI_DAIRESI   VARCHAR(100),
  VERGI_NO        VARCHAR(30),
  WEB_ADRESI      VARCHAR(150),
  EMAIL_ADRESI    VARCHAR(150),
  OZEL_ALAN_1     VARCHAR(200),
  OZEL_ALAN_2     VARCHAR(200),
  OZEL_ALAN_3     VARCHAR(200),
  OZEL_ALAN_4     VARCHAR(200),
  -- a plain file name: the program refuses separators before touching files
  DATA_YOL        VARCHAR(100),
  NOTLAR          BLOB SUB_TYPE TEXT,
  FIRMA_LOGO      BLOB SUB_TYPE BINARY
);

CREATE TABLE KULLANICI (
  ID              INTEGER NOT NULL PRIMARY KEY,
  KULLANICI_ADI   VARCHAR(50),
  -- room for an Argon2id hash string, not only a typed password
  SIFRE           VARCHAR(255),
  YONETICI        VARCHAR(5),
  EKLE            VARCHAR(5),
  DEGISTIR        VARCHAR(5),
  SIL             VARCHAR(5),
  INCELE          VARCHAR(5),
  -- identity of the user inside company data, same length as the name columns there
  ADI_SOYADI      VARCHAR(200),
  GOREVI          VARCHAR(100),
  DAHILI_NO       VARCHAR(20),
  GSM_NO          VARCHAR(30),
  TEL             VARCHAR(30),
  FAKS            VARCHAR(30),
  EPOSTA          VARCHAR(150),
  KASE            BLOB SUB_TYPE BINARY,
  TEKLIF_NO       VARCHAR(50)
);

/*
  One user per sign-in name, compared as the sign-in compares it: surrounding
  spaces ignored, letter case folded the Turkish way (I/ı, İ/i). The program
  folds names in the same way in foldUserName (datamodul_firma). Registries made
  before this index get it when the program connects, unless duplicates stand
  in the way (they are reported, never deleted).
*/
CREATE UNIQUE INDEX UNQ_KULLANICI_ADI ON KULLANICI
  COMPUTED BY (LOWER(REPLACE(REPLACE(TRIM(KULLANICI_ADI), 'I', 'ı'), 'İ', 'i')));

/*
  One company per database: two rows naming one database would let deleting one
  company drop the other's data. Registries made before this index get it when
  the program connects, unless such rows stand in the way.
*/
CREATE UNIQUE INDEX UNQ_FIRMA_DATA_YOL ON FIRMA_TANIM (DATA_YOL);

/* Refusals of the rights trigger below. */
CREATE EXCEPTION E_YETKI 'Bu işlem için yetkiniz yok.';

/* The company list of the sign-in window, before anybody has signed in: codes and
   titles only, readable by the installation's list account. */
CREATE VIEW FIRMA_LISTESI (FIRMA_KODU, UNVANI) AS
  SELECT FIRMA_KODU, UNVANI FROM FIRMA_TANIM;

SET TERM ^ ;

/* An ordinary user (role VELVORA_KULLANICI, which may change only the SIFRE column)
   may change nothing of the users table but his own row's password, whichever client
   he connects with. Administrators (VELVORA_YONETICI), the owner and embedded use are
   not restricted here. */
CREATE TRIGGER T_KULLANICI_YETKI FOR KULLANICI
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (CURRENT_ROLE IS DISTINCT FROM 'VELVORA_KULLANICI') THEN
    EXIT;
  IF (UPDATING) THEN
    IF (UPPER(TRIM(OLD.KULLANICI_ADI)) = CURRENT_USER AND NEW.ID = OLD.ID
        AND NEW.KULLANICI_ADI IS NOT DISTINCT FROM OLD.KULLANICI_ADI
        AND NEW.YONETICI IS NOT DISTINCT FROM OLD.YONETICI AND NEW.EKLE IS NOT DISTINCT FROM OLD.EKLE
        AND NEW.DEGISTIR IS NOT DISTINCT FROM OLD.DEGISTIR AND NEW.SIL IS NOT DISTINCT FROM OLD.SIL
        AND NEW.INCELE IS NOT DISTINCT FROM OLD.INCELE
        AND NEW.ADI_SOYADI IS NOT DISTINCT FROM OLD.ADI_SOYADI) THEN
      EXIT;
  EXCEPTION E_YETKI 'Kullanıcı kayıtlarını yalnız yöneticiler değiştirebilir; siz yalnız kendi şifrenizi değiştirebilirsiniz.';
END^

SET TERM ; ^
