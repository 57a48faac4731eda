// Contacts into the name base from vCard and CSV files as phones and
// spreadsheets export them (small fixtures in contacts/), the summary before
// anything is written, and the name base out to CSV; bad files are refused
// with the file and the line, and nothing is written.
#include "namebase/contacts_import.h"
#include "namebase/number_forms.h"
#include "tests/namebase/name_base_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ringlova {
namespace {

using test::Entry;
using test::kIgnored;
using namespace std::string_literals;

// RINGLOVA_CONTACTS_DIR has to be defined when this is compiled. Files the tests write through dir
// are instead opened by bare name, so those tests need dir to be the working directory.
std::string Fixture(const std::string& name) {
    return std::string(RINGLOVA_CONTACTS_DIR) + "/" + name;
}

// Flattens a read to one "number name" string per number, in reading order, so a contact with
// three numbers shows up three times and a contact without a number not at all.
std::vector<std::string> Listed(const ContactsRead& read) {
    std::vector<std::string> listed;
    for (const Contact& c : read.numbers) listed.push_back(c.number + " " + c.name);
    return listed;
}

class ContactsImportTest : public test::NameBaseFixture {
protected:
    // Writes the bytes under the given name and returns the message ReadContacts throws. If
    // nothing is thrown, the failure is recorded without stopping the test, and the empty result
    // also fails the caller's prefix check.
    std::string ErrorOf(const std::string& bytes, const std::string& name) {
        dir.Write(name, bytes);
        try {
            ReadContacts(name);
        } catch (const ContactsError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error for " << name;
        return {};
    }
};

TEST_F(ContactsImportTest, APhoneExportWithQuotedPrintableAndSeveralNumbersPerContact) {
    const ContactsRead read = ReadContacts(Fixture("phone_a.vcf"));
    EXPECT_EQ(Listed(read), (std::vector<std::string>{
                                "0701112233 \xC5sa \xC5str\xF6m", "081234567 \xC5sa \xC5str\xF6m",
                                "031123456 \xC5sa \xC5str\xF6m", "0702223344 Nils Nilsson",
                                "0733445566 Gunnar ? Fr\xE5n Grannb"}));
    // Cards are counted here, not numbers: one card with three numbers, two with one each and one
    // with none make 4 contacts but only five listed entries.
    EXPECT_EQ(read.contacts, 4u);
    EXPECT_EQ(read.withoutNumber, 1u);
    EXPECT_EQ(read.replacedCharacters, 1u);  // the telephone sign
    EXPECT_EQ(read.cutNames, 1u);
}

TEST_F(ContactsImportTest, APhoneExportWithFoldedLinesTypesAndAPhoto) {
    const ContactsRead read = ReadContacts(Fixture("phone_b.vcf"));
    // The first two numbers and 0702223344 are also in phone_a.vcf, there with other names. The
    // merge test below depends on that overlap, so changing either fixture changes its counts too.
    EXPECT_EQ(Listed(read), (std::vector<std::string>{"0701112233 \xC5sa Str\xF6m", "081234567 \xC5sa Str\xF6m",
                                                      "031998877 \xC5sa Str\xF6m", "0702223344 Karl-Fredrik Gustav",
                                                      "020820000 Elbolaget Kundtj\xE4nst"}));
    EXPECT_EQ(read.withoutNumber, 0u);
    EXPECT_EQ(read.cutNames, 1u);
}

TEST_F(ContactsImportTest, VCard4AndSpreadsheetExports) {
    // Covers a comma inside a quoted parameter, an escaped comma in the name, and tel: URIs. The
    // +46 prefix becomes 0, so +46-70-555-66-77 gives 0705556677, and the ;ext=12 part must not
    // end up among the digits.
    dir.Write("v4.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:Eva \\, Ek\nTEL;VALUE=uri;TYPE=\"cell,voice\":tel:+46-70-555-66-77\n"
                        "TEL;VALUE=uri:tel:+46-8-111-22-33;ext=12\nEND:VCARD\n");
    EXPECT_EQ(Listed(ReadContacts("v4.vcf")), (std::vector<std::string>{"0705556677 Eva , Ek", "081112233 Eva , Ek"}));

    // A soft break whose next line begins with a blank: the blank is the name's own.
    dir.Write("mjuk.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Eva=\r\n"
                          " =C3=85kesson\r\nTEL;CELL:0705556677\r\nEND:VCARD\r\n");
    EXPECT_EQ(Listed(ReadContacts("mjuk.vcf")), (std::vector<std::string>{"0705556677 Eva \xC5kesson"}));

    const ContactsRead sheet = ReadContacts(Fixture("spreadsheet.csv"));  // ";" and CP1252
    // The third name contains the sheet's own separator and the fourth contains quotes; both must
    // come through as part of the name instead of splitting the row or being dropped.
    EXPECT_EQ(Listed(sheet), (std::vector<std::string>{"081234567 \xC5sa Str\xF6m", "0701112233 \xC5sa Str\xF6m",
                                                       "0702223344 Nilsson; Nils", "031123456 Berit \"Bettan\" Ek"}));
    EXPECT_EQ(sheet.withoutNumber, 1u);

    const ContactsRead web = ReadContacts(Fixture("web_contacts.csv"));  // "," and UTF-8
    EXPECT_EQ(Listed(web), (std::vector<std::string>{"0761234567 Cilla Berg", "087654321 Cilla Berg",
                                                     "0739998877 Doris \xC5kesson", "020121212 Doris \xC5kesson"}));
}

TEST_F(ContactsImportTest, TheSummaryComesFirstThenOneAtomicRewriteWithDuplicatesMerged) {
    // This number is also in phone_a.vcf as "Nils Nilsson". The entry must survive the import with
    // its own shorter name and its flag.
    std::string before = Entry("0702223344", "Nils N", kIgnored);
    before.resize(before.size() - 2);  // its last line without a line end
    WriteBase(before);
    ContactsRead read = ReadContacts(Fixture("phone_a.vcf"));
    const ContactsRead more = ReadContacts(Fixture("phone_b.vcf"));
    // Order matters: for a number in both files the first name read wins, so 0701112233 keeps the
    // name from phone_a.vcf. Only the numbers and withoutNumber are carried over from the second
    // read; its cutNames is not added, which is why the summary still says 1 shortened name.
    read.numbers.insert(read.numbers.end(), more.numbers.begin(), more.numbers.end());
    read.withoutNumber += more.withoutNumber;
    const ImportPlan plan = PlanImport(read);
    // Ten numbers were read and three of them repeat, leaving seven; 0702223344 is already in the
    // base, so 6 are new and 1 exists.
    EXPECT_EQ(plan.Summary(), "6 nya, 1 finns redan, 1 utan nummer, 1 tecken ersatta med ?, 1 namn kortade till 20 tecken");
    EXPECT_EQ(Base(), before);  // planning writes nothing

    EXPECT_EQ(ApplyImport(plan), 6u);
    // The missing line end is supplied before the first new entry, which would otherwise run on
    // from the old last line. New entries follow in the order they were read.
    EXPECT_EQ(Base(), before + "\r\n" + Entry("0701112233", "\xC5sa \xC5str\xF6m") +
                          Entry("081234567", "\xC5sa \xC5str\xF6m") + Entry("031123456", "\xC5sa \xC5str\xF6m") +
                          Entry("0733445566", "Gunnar ? Fr\xE5n Grannb") + Entry("031998877", "\xC5sa Str\xF6m") +
                          Entry("020820000", "Elbolaget Kundtj\xE4nst"));
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));
    // The same file again: everything is there already.
    EXPECT_EQ(PlanImport(ReadContacts(Fixture("phone_a.vcf"))).Summary(), "0 nya, 5 finns redan, 1 utan nummer, "
                                                                          "1 tecken ersatta med ?, 1 namn kortade till 20 tecken");
}

TEST_F(ContactsImportTest, BadFilesNameTheFileAndTheLineAndWriteNothing) {
    WriteBase(Entry("0811", "Anna"));
    const struct {
        const char* name;
        // A std::string rather than a char pointer, because the utf16.csv and nul.csv rows contain
        // NUL bytes and use the s suffix to keep their full length. In nul.csv the blank after \0
        // also matters: "\011" would be read as a single octal escape, a tab.
        std::string bytes;
        const char* error;
    } cases[] = {
        {"trasig.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN Anna\r\nEND:VCARD\r\n", "trasig.vcf, rad 3: raden har inget"},
        {"oavslutad.vcf", "BEGIN:VCARD\nFN:A\nTEL:0811\nBEGIN:VCARD\n", "oavslutad.vcf, rad 4: BEGIN:VCARD innan"},
        {"slut.vcf", "BEGIN:VCARD\nFN:A\nTEL:0822\n", "slut.vcf, rad 1: kortet som b\xF6rjar h\xE4r slutar aldrig"},
        {"kodning.vcf", "BEGIN:VCARD\nFN;CHARSET=KOI8-R:\xE1\xEE\nEND:VCARD\n", "kodning.vcf, rad 2: ok\xE4nd teckenkodning \"KOI8-R\""},
        {"utf8.vcf", "BEGIN:VCARD\nFN:\xC5sa\nEND:VCARD\n", "utf8.vcf, rad 2: texten \xE4r inte UTF-8"},
        {"qp.vcf", "BEGIN:VCARD\nFN;ENCODING=QUOTED-PRINTABLE:=Z1\nEND:VCARD\n", "qp.vcf, rad 2: felaktig quoted-printable"},
        {"utf16.csv", "\xFF\xFEN\0a\0m\0n\0"s, "utf16.csv, rad 1: ok\xE4nd teckenkodning (UTF-16)"},
        {"nul.csv", "Namn;Telefon\nAnna;08\0 11\n"s, "nul.csv, rad 2: ok\xE4nd teckenkodning (NUL"},
        {"citat.csv", "Namn;Telefon\nAnna;0811\n\"Berit;0822\n", "citat.csv, rad 3: citattecknet st\xE4ngs aldrig"},
        {"efter.csv", "Namn;Telefon\n\"Anna\"x;0811\n", "efter.csv, rad 2: tecken efter"},
        {"kolumn.csv", "Namn;Adress\nAnna;Storgatan 1\n", "kolumn.csv, rad 1: ingen kolumn med telefonnummer"},
        {"lang.csv", "Namn;Telefon\n" + std::string(10 << 20, 'x') + "\n", "lang.csv, rad 2: raden \xE4r l\xE4ngre \xE4n"},
        {"lang.vcf", std::string(10 << 20, 'x'), "lang.vcf, rad 1: raden \xE4r l\xE4ngre \xE4n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.bytes, c.name).rfind(c.error, 0), 0u) << ErrorOf(c.bytes, c.name);
    }
    // A file larger than any export is refused before it is read (a sparse one here).
    dir.Write("stor.vcf", "BEGIN:VCARD\n");
    // 100u << 20 is 104857600 bytes, above the 64 MB limit. The added bytes read as NUL, so
    // getting the size message rather than an encoding one shows which check comes first.
    std::filesystem::resize_file("stor.vcf", 100u << 20);
    try {
        ReadContacts("stor.vcf");
        ADD_FAILURE() << "no error for stor.vcf";
    } catch (const ContactsError& e) {
        EXPECT_EQ(std::string(e.what()), "stor.vcf, rad 1: filen \xE4r st\xF6rre \xE4n 64 MB");
    }
    EXPECT_EQ(Base(), Entry("0811", "Anna"));
}

TEST_F(ContactsImportTest, TheNameBaseGoesOutAsCsvAndComesBackTheSame) {
    WriteBase(Entry("0811", "Anna; \"Ankan\"", kIgnored) + Entry("0701112233", "\xC5sa"));
    ExportNameBaseCsv("namnbas.csv");
    // The export starts with a UTF-8 byte order mark and converts the base's single byte \xC5 to
    // \xC3\x85. A name with a separator or quotes is wrapped in quotes and its inner quotes are
    // doubled; the last column is 1 for an ignored entry and 0 otherwise.
    EXPECT_EQ(dir.Read("namnbas.csv"), "\xEF\xBB\xBFNamn;Nummer;Sp\xC3\xA4rrad\r\n\"Anna; \"\"Ankan\"\"\";0811;1\r\n"
                                       "\xC3\x85sa;0701112233;0\r\n");
    // Listed compares only number and name, so the round trip says nothing about the third column.
    EXPECT_EQ(Listed(ReadContacts("namnbas.csv")),
              (std::vector<std::string>{"0811 Anna; \"Ankan\"", "0701112233 \xC5sa"}));
}

TEST(NumberForms, NumbersAsPeopleWriteThem) {
    // A leading +46 or 0046 becomes 0, and an "(0)" after it is not added again. Other countries
    // keep their code with + turned into 00, and the result may have at most 12 digits:
    // +4420794600 just fits, while +44 20 7946 0000 would need 14. A bare 0046 has nothing after
    // the prefix and stays as it is.
    const struct {
        const char* written;
        const char* national;  // nullptr: not a number
    } cases[] = {
        {"+46 70-111 22 33", "0701112233"}, {"070-111 22 33", "0701112233"}, {"0046 70 111 22 33", "0701112233"},
        {"+46 (0)8 123 45 67", "081234567"}, {"08/123.45.67", "081234567"}, {"+44 20 7946 0000", nullptr},
        {"+4420794600", "004420794600"},     {"08 12a", nullptr},            {"", nullptr},
        {"- ()", nullptr},                  {"+46+8", nullptr},             {"1234567890123", nullptr},
        {"0046", "0046"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> got = NationalNumber(c.written);
        if (c.national) {
            EXPECT_EQ(got.value_or("(none)"), c.national) << c.written;
        } else {
            // The streamed part is evaluated only when the expectation fails, which is when got
            // holds a value, so *got is never read from an empty optional.
            EXPECT_FALSE(got) << c.written << " gave " << *got;
        }
    }
}

}  // namespace
}  // namespace ringlova
