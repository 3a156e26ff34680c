// The province and city lists the card's region choices offer, read from the
// XML files installed below the program folder
// (language/cn/PCD_Data/Provinces.xml and Cities.xml): every child element of
// the document element is one entry, its text the name, its attribute "ID"
// (provinces) or "PID" (cities: the id of the province) a decimal number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct RegionEntry {
    int id;  // the province's own id, or a city's province id
    std::u16string name;
};

struct RegionLists {
    std::vector<RegionEntry> provinces;  // file order
    std::vector<RegionEntry> cities;     // file order, by province id
    // The cities of one province, in file order.
    std::vector<std::u16string> CitiesOf(int provinceId) const;
    // The id of a province by its name, -1 when there is none.
    int ProvinceId(std::u16string_view name) const;
    // The name of the province a city belongs to, empty when the city is unknown.
    // The city may be written without its ending (CityNamesMatch).
    std::u16string ProvinceOfCity(std::u16string_view city) const;
};

// From below the program folder; a missing or unreadable file leaves its list
// empty. Small enough to read for every card window.
RegionLists LoadRegionLists();
// From given files (tests).
// Whether a city as the lists hold it ("南京市", "延边朝鲜族自治州") is the city
// as a contact has it: the same, or the same without the ending of a city's
// name (市, 地区, 盟, 自治州, 州; a prefecture also by its place name alone).
// A district or county needs its whole name.
bool CityNamesMatch(std::u16string_view listed, std::u16string_view written);

RegionLists ReadRegionLists(const std::u16string& provincesPath, const std::u16string& citiesPath);
// The child elements of the document element of an XML text: each element's
// text and the value of one attribute (empty without it).
std::vector<std::pair<std::u16string, std::u16string>> XmlChildren(std::string_view xml,
                                                                   std::string_view attribute);
