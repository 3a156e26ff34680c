#include "monitor/CardSetup/RegionLists.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/Path.h"
#include "platform/Text.h"

namespace {

std::u16string Installed(std::u16string_view name) {
    return plat::JoinPath(
        {plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"language", u"cn", u"PCD_Data", name});
}

TEST(RegionLists, TheInstalledListsHoldEveryProvinceAndItsCities) {
    RegionLists lists = ReadRegionLists(Installed(u"Provinces.xml"), Installed(u"Cities.xml"));
    ASSERT_EQ(lists.provinces.size(), 34u) << "provinces, autonomous regions, municipalities, SARs";
    EXPECT_EQ(lists.provinces.front().name, u"北京市");
    EXPECT_EQ(lists.provinces.front().id, 11);
    std::set<int> ids;
    for (const RegionEntry& p : lists.provinces) {
        EXPECT_TRUE(ids.insert(p.id).second) << plat::Utf16ToUtf8(p.name);
        EXPECT_FALSE(lists.CitiesOf(p.id).empty()) << plat::Utf16ToUtf8(p.name);
    }
    for (const RegionEntry& c : lists.cities)
        EXPECT_TRUE(ids.count(c.id)) << plat::Utf16ToUtf8(c.name);

    const int guangdong = lists.ProvinceId(u"广东省");
    ASSERT_EQ(guangdong, 44);
    std::vector<std::u16string> cities = lists.CitiesOf(guangdong);
    EXPECT_EQ(cities.size(), 21u);
    EXPECT_EQ(cities.front(), u"广州市");
    // A municipality lists its districts, not a placeholder.
    std::vector<std::u16string> beijing = lists.CitiesOf(11);
    EXPECT_EQ(beijing.front(), u"东城区");
    for (const RegionEntry& c : lists.cities) EXPECT_NE(c.name, u"市辖区");
    EXPECT_EQ(lists.ProvinceId(u"火星"), -1);
}

TEST(RegionLists, XmlChildrenWithEntitiesCommentsAndMissingAttributes) {
    const char xml[] =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- generated -->\n"
        "<Cities>\n  <City ID=\"1\" PID=\"44\">广州市</City>\n  <!-- skip -->\n"
        "  <City PID='45'>A &amp; B &#x4E2D;&#22269;</City>\n  <City>无</City>\n  <City "
        "PID=\"9\"/>\n"
        "</Cities>\n";
    auto children = XmlChildren(xml, "PID");
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], (std::pair<std::u16string, std::u16string>{u"广州市", u"44"}));
    EXPECT_EQ(children[1], (std::pair<std::u16string, std::u16string>{u"A & B 中国", u"45"}));
    EXPECT_EQ(children[2].second, u"");
    EXPECT_EQ(children[3], (std::pair<std::u16string, std::u16string>{u"", u"9"}));
    // "ID" is not found inside "PID".
    EXPECT_EQ(XmlChildren(xml, "ID")[1].second, u"");
    EXPECT_TRUE(XmlChildren("", "ID").empty());
    EXPECT_TRUE(XmlChildren("<Empty/>", "ID").empty());
}

TEST(RegionLists, MissingFilesGiveEmptyLists) {
    RegionLists lists = ReadRegionLists(u"/nonexistent/Provinces.xml", u"/nonexistent/Cities.xml");
    EXPECT_TRUE(lists.provinces.empty());
    EXPECT_TRUE(lists.cities.empty());
}

}  // namespace
