/*
 * Checks ReadRegionLists, which builds province and city entries from Provinces.xml and
 * Cities.xml, together with its lookups ProvinceId, CitiesOf and ProvinceOfCity. It also checks
 * XmlChildren, which yields each child element's text and one named attribute, and CityNamesMatch.
 * Every city entry's id must be one of the province ids, and that shared id is what ties a city to
 * its province.
 */
#include "monitor/CardSetup/RegionLists.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/Path.h"
#include "platform/Text.h"

namespace {

// Builds the path to a region file under the program's language/cn/PCD_Data folder, so these tests
// need that installed data.
std::u16string Installed(std::u16string_view name) {
    return plat::JoinPath(
        {plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"language", u"cn", u"PCD_Data", name});
}

TEST(RegionLists, TheInstalledListsHoldEveryProvinceAndItsCities) {
    RegionLists lists = ReadRegionLists(Installed(u"Provinces.xml"), Installed(u"Cities.xml"));
    ASSERT_EQ(lists.provinces.size(), 34u) << "provinces, autonomous regions, municipalities, SARs";
    EXPECT_EQ(lists.provinces.front().name, u"北京市");
    EXPECT_EQ(lists.provinces.front().id, 11);
    // Province ids must be unique and each must have at least one city, and every city's id must
    // be a known province id.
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
    // No city entry may be the placeholder 市辖区; municipalities list their districts instead, as
    // the Beijing check above shows.
    for (const RegionEntry& c : lists.cities) EXPECT_NE(c.name, u"市辖区");
    // An unknown province name gives -1 rather than throwing or returning an empty entry.
    EXPECT_EQ(lists.ProvinceId(u"火星"), -1);
}

TEST(RegionLists, XmlChildrenWithEntitiesCommentsAndMissingAttributes) {
    const char xml[] =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- generated -->\n"
        "<Cities>\n  <City ID=\"1\" PID=\"44\">广州市</City>\n  <!-- skip -->\n"
        "  <City PID='45'>A &amp; B &#x4E2D;&#22269;</City>\n  <City>无</City>\n  <City "
        "PID=\"9\"/>\n"
        "</Cities>\n";
    // Four City children come back in order. Comment nodes and the bytes before the declaration
    // are skipped, entities and numeric references are decoded, single-quoted attributes are read,
    // a missing attribute gives an empty string, and a self-closing element gives empty text.
    auto children = XmlChildren(xml, "PID");
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], (std::pair<std::u16string, std::u16string>{u"广州市", u"44"}));
    EXPECT_EQ(children[1], (std::pair<std::u16string, std::u16string>{u"A & B 中国", u"45"}));
    EXPECT_EQ(children[2].second, u"");
    EXPECT_EQ(children[3], (std::pair<std::u16string, std::u16string>{u"", u"9"}));
    // "ID" is not found inside "PID".
    EXPECT_EQ(XmlChildren(xml, "ID")[1].second, u"");
    // Empty input and a root with no children both give an empty result.
    EXPECT_TRUE(XmlChildren("", "ID").empty());
    EXPECT_TRUE(XmlChildren("<Empty/>", "ID").empty());
}

TEST(RegionLists, MissingFilesGiveEmptyLists) {
    // Unreadable paths are not an error: both lists simply come back empty.
    RegionLists lists = ReadRegionLists(u"/nonexistent/Provinces.xml", u"/nonexistent/Cities.xml");
    EXPECT_TRUE(lists.provinces.empty());
    EXPECT_TRUE(lists.cities.empty());
}

TEST(RegionLists, ACityIsFoundWithOrWithoutTheEndingOfItsName) {
    RegionLists lists = ReadRegionLists(Installed(u"Provinces.xml"), Installed(u"Cities.xml"));
    // An empty expected province means no match. A city is found with or without an ending such as
    // 市, 盟 or 州, or under its full prefecture name, while 大兴安岭 is not mistaken for 兴安.
    const struct {
        const char16_t* written;
        const char16_t* province;
    } cases[] = {
        {u"南京", u"江苏省"},        {u"南京市", u"江苏省"},
        {u"杭州", u"浙江省"},        {u"兴安", u"内蒙古自治区"},
        {u"兴安盟", u"内蒙古自治区"}, {u"大兴安岭", u"黑龙江省"},
        {u"延边", u"吉林省"},        {u"延边州", u"吉林省"},
        {u"延边朝鲜族自治州", u"吉林省"},
        // A district needs its whole name, and the name as written wins.
        {u"朝阳区", u"北京市"},      {u"朝阳", u"辽宁省"},
        {u"海淀", u""},              {u"火星", u""},
        {u"州", u""},                {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lists.ProvinceOfCity(c.written), c.province) << plat::Utf16ToUtf8(c.written);
    // A district ending in 区 does not match a city with the same stem ending in 市.
    EXPECT_FALSE(CityNamesMatch(u"朝阳区", u"朝阳市"));
}

}  // namespace
