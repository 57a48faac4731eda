#pragma once
// Contacts brought into the name base from where they already are: a vCard
// file (version 2.1, 3.0 or 4.0, as phones export them: quoted-printable,
// folded lines, several numbers per contact, character sets named per value)
// or a CSV file (as spreadsheets export it: comma, semicolon or tab, quoted
// fields, UTF-8 or CP1252). And the name base out to CSV.
//
// Numbers are taken in national form (namebase/number_forms.h); names are cut
// to the 20 characters an entry holds, with characters CP1252 cannot hold
// replaced by "?" and counted. A number that the file or the name base already
// has is written once, with the first name given for it.
//
// Nothing is written until the user has seen the summary: ReadContacts and
// PlanImport only read; ApplyImport rewrites the name base in one atomic step.
// A file that cannot be read as contacts raises ContactsError naming the file
// and the line; nothing is then written.

#include "namebase/name_base_file.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

class ContactsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Contact {
    std::string name;    // CP1252, at most 20 characters, no ":"
    std::string number;  // national digits
};

struct ContactsRead {
    std::vector<Contact> numbers;     // one for each number of each contact, in file order
    std::size_t contacts = 0;         // contacts (cards, rows) read
    std::size_t withoutNumber = 0;    // of them, those with no number that can be stored
    std::size_t replacedCharacters = 0;
    std::size_t cutNames = 0;
};

// The longest physical line read; longer ones are refused, whatever the file.
inline constexpr std::size_t kMaxContactsLine = 1 << 20;
// The largest contacts file read.
inline constexpr std::size_t kMaxContactsFile = 64u << 20;

// `fileName` names the file in errors ("kontakter.vcf, rad 12: ...").
ContactsRead ReadVCard(std::string_view bytes, const std::string& fileName);
ContactsRead ReadContactsCsv(std::string_view bytes, const std::string& fileName);

// Reads the file as a vCard when it begins with BEGIN:VCARD, else as CSV.
// Raises ContactsError for what the file holds, IoError when it cannot be read.
ContactsRead ReadContacts(const std::string& path);

struct ImportPlan {
    std::vector<Contact> added;    // numbers not yet in the name base, each once
    std::size_t existing = 0;      // numbers the name base (or the file before) already had
    std::size_t withoutNumber = 0;
    std::size_t replacedCharacters = 0;
    std::size_t cutNames = 0;

    // "142 nya, 3 finns redan, 2 utan nummer" (CP1252), with the replaced
    // characters and cut names when there are any.
    std::string Summary() const;
};

// What an import would do to the name base as it is now (read, not written).
ImportPlan PlanImport(const ContactsRead& read);

// Appends the plan's entries to the name base in one atomic rewrite, checked
// once more against the file as it is now; returns the entries written.
std::size_t ApplyImport(const ImportPlan& plan);

// The name base as CSV (UTF-8 with a byte-order mark, ";" between fields, CR
// LF): "Namn;Nummer;Spärrad", one row per entry in file order.
std::string NameBaseCsv(const std::vector<NameBaseEntry>& entries);

// Writes NameBaseCsv of the name base to the path, atomically.
void ExportNameBaseCsv(const std::string& path);

}  // namespace ringlova
