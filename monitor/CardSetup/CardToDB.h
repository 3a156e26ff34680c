// What the contact card shows about one contact, read from its row of
// contact_share or contact_self in the account's Address.db.
#pragma once

#include <string>

// One field per column the card shows; every one is text except the group.
struct ContactCard {
    int cg_id = 0;
    std::u16string name, alias, mobile, email;
    std::u16string sex, birthday, country, province, city, address, code, tel, fax, msn, qq,
        favorite, other, website;
    std::u16string company_name, company_department, company_post, company_country,
        company_province, company_city, company_address, company_code, company_tel, company_fax,
        company_other, company_website;
    std::u16string family_country, family_province, family_city, family_code, family_address,
        family_tel, family_fax, family_other, family_member, family_anniversary;
    std::u16string remark;
};

class CardToDB {
public:
    explicit CardToDB(std::u16string dbPath) : m_dbPath(std::move(dbPath)) {}

    // The contact's row, shared or private by the flag; ids of the two books
    // overlap. Under the database lock, as every reader of the book, so that a
    // sync replacing the book is never read half-way. 0 when a row was read;
    // otherwise the card stays empty: 1 for no such row, or the store's code
    // (logged) when the file or the statement failed.
    int Load(int id, bool shared, ContactCard& card) const;

private:
    std::u16string m_dbPath;
};
