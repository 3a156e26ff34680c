// An account's address book read for export: every contact row of the chosen
// books with the columns the sync fills, and its group, department and company
// as the address book shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ExportContact {
    bool shared = false;
    std::u16string group;       // the group's name; empty for a book's root
    std::u16string department;  // the department column, else the group below a company
    std::u16string company;     // the company column, else the group's company
    std::u16string name, email, mobile, qq, msn, website, title, remark;
    std::u16string workAddress, workPostcode, workPhone, workFax;
    std::u16string homeAddress, homeCity, homePostcode, homeCountry, homePhone;
};

// The addresses of an email field, which joins them with ";", trimmed; empty
// ones left out.
std::vector<std::u16string> EmailAddresses(std::u16string_view email);

struct ExportBooks {
    bool privateBook = true;
    bool sharedBook = true;
};

// The contacts of the books, the private one first: each book's groups in the
// order of its tree, depth first, each group's contacts by name, then the
// contacts of groups the tree does not show. A contact filed in several
// groups has a row, and so an entry, in each. False when the database cannot
// be read.
bool ReadExportBook(const std::u16string& dbPath, ExportBooks books,
                    std::vector<ExportContact>& out);
