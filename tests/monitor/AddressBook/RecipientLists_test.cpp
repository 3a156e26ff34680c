/*
 * Tests the per-field recipient lists without any window. Listed pairs a contact record with the
 * ListedContact made from it, and its pointers are what CanAdd and AddPicked take. Names flattens
 * one field's list to names. The cases cover duplicates by id across fields and books, a group
 * added in pinyin-initial order with only its first address, removal by index, and the texts
 * ForWriter and DisplayText give.
 */
#include "monitor/AddressBook/RecipientLists.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

// groupId 3 and sortId 4 are not zero, so a later check can see that added entries carry sortId 0.
ContactRecord Contact(int id, const char* name, const char* email, bool shared = true) {
    ContactRecord c;
    c.id = id;
    c.groupId = 3;
    c.shared = shared;
    c.sortId = 4;
    c.name = plat::Utf8ToUtf16(name);
    c.email = plat::Utf8ToUtf16(email);
    return c;
}

// A contact as the contact list shows it, with the record its texts live in.
struct Listed {
    // record is declared first, so it is built before contact is made from it. Copying is deleted
    // so the pair stays together where it was built.
    Listed(int id, const char* name, const char* email, bool shared = true)
        : record(Contact(id, name, email, shared)), contact(ListedContact::Of(record)) {}
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;
    // Hands the lists a pointer that lives as long as this object.
    const ListedContact* operator()() const { return &contact; }

    const ContactRecord record;
    const ListedContact contact;
};

std::vector<std::string> Names(const CRecipientLists& lists, RecipientField f) {
    std::vector<std::string> names;
    for (const ContactRecord& c : lists.List(f)) names.push_back(plat::Utf16ToUtf8(c.name));
    return names;
}

TEST(RecipientLists, PickedContactsAreAddedOncePerIdAndPerList) {
    CRecipientLists lists;
    Listed a(1, "王伟", "ww@x.cn"), b(2, "李娜", "ln@x.cn");
    EXPECT_TRUE(lists.CanAdd(kFieldTo, {a(), b()}));
    EXPECT_EQ(lists.AddPicked(kFieldTo, {a(), b()}), 2);
    EXPECT_FALSE(lists.CanAdd(kFieldTo, {a()}));
    EXPECT_FALSE(lists.CanAdd(kFieldTo, {a(), b()}));
    // Reversing the order still adds nothing: each id is checked against the To list.
    EXPECT_EQ(lists.AddPicked(kFieldTo, {b(), a()}), 0) << "adding twice adds nothing";
    // The same contact may stand in another list.
    EXPECT_TRUE(lists.CanAdd(kFieldCc, {a()}));
    EXPECT_EQ(lists.AddPicked(kFieldCc, {a()}), 1);
    EXPECT_EQ(Names(lists, kFieldTo), (std::vector<std::string>{"王伟", "李娜"}));
    EXPECT_EQ(Names(lists, kFieldCc), (std::vector<std::string>{"王伟"}));
    EXPECT_TRUE(lists.List(kFieldBcc).empty());
    // The contact had sortId 4. The entry does not copy it.
    EXPECT_EQ(lists.List(kFieldTo)[0].sortId, 0) << "entries are fresh records";
}

TEST(RecipientLists, APrivateAndASharedContactWithOneIdCountAsOne) {
    CRecipientLists lists;
    Listed shared(7, "王伟", "ww@x.cn", true);
    // Same id 7 as the shared contact, in the private book, with another name and address.
    Listed mine(7, "老王", "laowang@qq.com", false);
    lists.AddPicked(kFieldBcc, {shared()});
    EXPECT_FALSE(lists.CanAdd(kFieldBcc, {mine()}));
    EXPECT_EQ(lists.AddPicked(kFieldBcc, {mine()}), 0);
    // Each entry present drops only the first picked contact of its id.
    Listed again(7, "王伟", "ww@x.cn");
    // The one entry of id 7 drops only mine, the first picked, so again is added as a second 王伟.
    EXPECT_EQ(lists.AddPicked(kFieldBcc, {mine(), again()}), 1);
    EXPECT_EQ(Names(lists, kFieldBcc), (std::vector<std::string>{"王伟", "王伟"}));
}

TEST(RecipientLists, AGroupAddsTheMissingMembersByPinyinInitialsWithTheirFirstAddress) {
    CRecipientLists lists;
    Listed present(2, "李娜", "ln@x.cn");
    lists.AddPicked(kFieldTo, {present()});
    std::vector<ContactRecord> members = {
        Contact(1, "赵六", "zl@x.cn;zl@y.cn"), Contact(2, "李娜", "ln@x.cn"),
        Contact(3, "安娜", "an@x.cn"), Contact(4, "bob", "bob@x.cn"),
        Contact(5, "", "noname@x.cn")};
    // Five members less 李娜, whose id 2 is already in To, gives 4.
    EXPECT_EQ(lists.AddGroup(kFieldTo, members), 4);
    // Keys: ZL, AN, BOB and, for the nameless, the (empty) name itself.
    EXPECT_EQ(Names(lists, kFieldTo),
              (std::vector<std::string>{"李娜", "", "安娜", "bob", "赵六"}));
    EXPECT_EQ(lists.List(kFieldTo).back().email, u"zl@x.cn");
    // Every member's id is now present, so the group adds none.
    EXPECT_EQ(lists.AddGroup(kFieldTo, members), 0);
}

TEST(RecipientLists, RemovalAndTheWritersTexts) {
    CRecipientLists lists;
    Listed a(1, "王伟", "ww@x.cn"), b(2, "李娜", "ln@x.cn"), c(3, "", "x@x.cn");
    lists.AddPicked(kFieldTo, {a(), b(), c()});
    lists.AddPicked(kFieldCc, {b()});
    // Removes To's indices 2 and 0. The repeated 0 and the index 9, past the three entries, remove
    // nothing more, which leaves 李娜 at index 1.
    lists.Remove(kFieldTo, {2, 0, 0, 9});
    EXPECT_EQ(Names(lists, kFieldTo), std::vector<std::string>{"李娜"});
    ComposeRecipients out = lists.ForWriter();
    ASSERT_EQ(out.to.size(), 1u);
    EXPECT_EQ(out.to[0].email, u"ln@x.cn");
    // For this client kind each recipient is written as name<address> followed by ';'.
    EXPECT_EQ(DisplayText(out.cc, ClientKind::Outlook2010), u"李娜<ln@x.cn>;");
    lists.Clear();
    EXPECT_TRUE(lists.List(kFieldTo).empty() && lists.List(kFieldCc).empty());
}

}  // namespace
