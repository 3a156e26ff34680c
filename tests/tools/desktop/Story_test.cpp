// The main job's whole story (scripts/demo.sh with tools/desktop/story.qds),
// run as a user runs it, and every field it prints held against what the story
// did: the texts typed into the compose windows, and the recipients picked in
// the address book written by the rules of each mail program, worked out here
// from the bundled company's books.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "monitor/Text/Pinyin.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "support/DesktopProgram.h"
#include "support/Mailsim.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Contact {
    long long id = 0;
    std::u16string name, email;
    std::vector<long long> groups;
};

// The bundled company's books, as mailsim serves them.
struct Books {
    std::vector<Contact> contacts;
    std::map<std::u16string, std::vector<long long>> groupIds;  // by name
    std::map<long long, long long> parent;

    void Load(const std::string& file) {
        qntest::JsonNode root;
        ASSERT_TRUE(qntest::JsonParser(ReadFile(file)).Parse(root)) << file;
        for (const auto& g : root["groups"].items) {
            groupIds[Utf8ToUtf16(g["name"].text)].push_back(g["id"].Int());
            parent[g["id"].Int()] = g["parent"].Int();
        }
        for (const auto& c : root["contacts"].items) {
            Contact k{c["id"].Int(), Utf8ToUtf16(c["name"].text), Utf8ToUtf16(c["email"].text), {}};
            for (const auto& g : c["groups"].items) k.groups.push_back(g.Int());
            contacts.push_back(k);
        }
    }
    bool Below(long long group, long long top) const {
        for (long long g = group; g; g = parent.count(g) ? parent.at(g) : 0)
            if (g == top) return true;
        return false;
    }
    // The one contact of that name in the list shown: the group's own
    // contacts, or (no group: search results) both books.
    const Contact* Named(const std::u16string& name, const std::u16string& group) const {
        const Contact* found = nullptr;
        auto ids = groupIds.find(group);
        for (const Contact& c : contacts) {
            if (c.name != name) continue;
            if (!group.empty()) {
                if (ids == groupIds.end() || ids->second.size() != 1) return nullptr;
                if (std::find(c.groups.begin(), c.groups.end(), ids->second[0]) == c.groups.end())
                    continue;
            }
            if (found && found->id != c.id) return nullptr;
            found = &c;
        }
        return found;
    }
    // A whole group as the address book adds it: with its subgroups, by the
    // pinyin initials of the names.
    std::vector<Contact> Group(const std::u16string& name) const {
        std::vector<Contact> out;
        auto it = groupIds.find(name);
        if (it == groupIds.end() || it->second.size() != 1) return out;
        for (const Contact& c : contacts)
            for (long long g : c.groups)
                if (Below(g, it->second[0])) {
                    out.push_back(c);
                    break;
                }
        std::stable_sort(out.begin(), out.end(), [](const Contact& a, const Contact& b) {
            return PinyinInitials(a.name) < PinyinInitials(b.name);
        });
        return out;
    }
};

// What a compose window should hold, replayed from the story's commands.
struct ComposeModel {
    int kind = -1;
    std::map<std::string, std::u16string> fields;
};

int KindOf(const std::vector<std::string>& words) {
    const std::string& p = words.at(1);
    if (p == "foxmail-old") return 0;
    if (p == "foxmail") return 1;
    if (p == "foxmail7") return 2;
    if (p == "flashmail") return 3;
    if (p == "oe") return 4;
    if (p == "word") return 5;
    int v = words.size() > 2 ? std::stoi(words[2]) : 15;
    if (v == 2003) v = 11;
    if (v == 2007) v = 12;
    if (v == 2010) v = 14;
    if (v == 2013) v = 15;
    if (v == 2016) v = 16;
    return v == 11 ? 5 : v == 12 ? 6 : v == 14 ? 7 : v == 15 ? 8 : 9;
}

// The recipients of one field as the mail program of that kind receives them.
void Write(ComposeModel& c, const std::string& field, const std::vector<Contact>& list) {
    if (list.empty()) return;
    std::u16string& f = c.fields[field];
    std::u16string text;
    for (const Contact& k : list) {
        if (c.kind == 1 || k.name.empty())
            text += k.email;
        else if (c.kind == 2)
            text += u"\"" + k.name + u"\"<" + k.email + u">";
        else
            text += k.name + u"<" + k.email + u">";
        text += u";";
    }
    if (c.kind >= 4 && !f.empty() && f.back() != u';') f += u";";
    f += text;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Plays the story with demo.sh's further options and environment, and holds
// every field it prints against what it did.
void PlayStory(const std::vector<std::string>& options, const std::vector<std::string>& env) {
    signal(SIGPIPE, SIG_IGN);
    qntest::TempDir dir;
    std::string work = Utf16ToUtf8(dir.Path());
    std::string board = work + "/storyboard";
    std::string make = "python3 " QN_SOURCE_DIR "/tools/mailsim/make_company.py --out " + work +
                       "/books >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Books books;
    books.Load(work + "/books/shared.json");
    books.Load(work + "/books/private.json");

    qntest::ChildProcess demo;
    std::vector<std::string> args{"/bin/bash", QN_SOURCE_DIR "/scripts/demo.sh", QN_BINARY_DIR,
                                  "--storyboard", board};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_TRUE(demo.Start(args, env));
    demo.CloseInput();
    std::vector<std::string> out;
    for (std::string line; demo.ReadLine(line, 240000);) out.push_back(line);
    int status = demo.Wait(30000);
    std::string all;
    for (const std::string& l : out) all += l + "\n";
    ASSERT_EQ(status, 0) << all;
    ASSERT_EQ(out.back(), "storyboard: " + board + "/index.html");

    // Replay: the compose windows, the focus, the address book's three lists.
    std::vector<ComposeModel> composes;
    std::string focus;  // what the last click went to
    const Contact* selected = nullptr;
    std::string groupPicked, shown;  // the group picked; the group the list shows
    std::map<std::string, std::vector<Contact>> lists;  // "To", "Cc", "Bcc"
    int steps = 0, fieldsChecked = 0;
    auto add = [&](const std::string& list, const std::vector<Contact>& picked) {
        for (const Contact& c : picked) {
            bool there = false;
            for (const Contact& k : lists[list]) there = there || k.id == c.id;
            if (!there) lists[list].push_back(c);
        }
    };
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].rfind("> ", 0) != 0) continue;
        std::string cmd = out[i].substr(2);
        std::vector<std::string> w = Words(cmd);
        ASSERT_LT(i + 1, out.size());
        const std::string& reply = out[i + 1];
        ASSERT_EQ(reply.rfind("ok", 0), 0u) << cmd << ": " << reply;
        std::string target = w.size() > 1 ? w[1] : "";
        std::string rest = cmd.size() > w[0].size() + 1 ? cmd.substr(w[0].size() + 1) : "";
        if (w[0] == "compose") {
            composes.push_back({KindOf(w), {}});
        } else if (w[0] == "step") {
            ++steps;
        } else if (w[0] == "wait" && target == "book") {
            lists.clear();  // every showing starts with empty lists
            selected = nullptr;
            shown = "私有通讯录";  // it opens on the private book's top group
        } else if (w[0] == "click" || w[0] == "dblclick" || w[0] == "rclick") {
            focus = target;
            size_t colon = target.find(':');
            if (target.rfind("book/1008:", 0) == 0) {
                selected = books.Named(Utf8ToUtf16(target.substr(colon + 1)), Utf8ToUtf16(shown));
                ASSERT_NE(selected, nullptr) << "the story picks one contact: " << target;
                if (w[0] == "dblclick") add("To", {*selected});
            } else if (target.rfind("book/1003:", 0) == 0) {
                groupPicked = shown = target.substr(colon + 1);
                // The recent recipients come from both books: found by name as a search finds them.
                if (shown == "最近联系人") shown.clear();
            } else if (target == "book/4" || target == "book/6" || target == "book/8") {
                ASSERT_NE(selected, nullptr) << cmd;
                add(target == "book/4" ? "To" : target == "book/6" ? "Cc" : "Bcc", {*selected});
            } else if (target == "book/10") {
                ASSERT_FALSE(composes.empty());
                for (const char* f : {"To", "Cc", "Bcc"}) Write(composes.back(), f, lists[f]);
            }
        } else if (w[0] == "menu") {
            std::u16string caption = Utf8ToUtf16(rest);
            std::string list = caption == u"添加到“收件人”" ? "To"
                               : caption == u"添加到“抄送”" ? "Cc"
                               : caption == u"添加到“密送”" ? "Bcc"
                                                            : "";
            if (!list.empty() && focus.rfind("book/1003:", 0) == 0) {
                std::vector<Contact> group = books.Group(Utf8ToUtf16(groupPicked));
                ASSERT_FALSE(group.empty()) << groupPicked;
                add(list, group);
            } else if (!list.empty()) {
                ASSERT_NE(selected, nullptr) << cmd;
                add(list, {*selected});
            }
        } else if (w[0] == "type" && focus == "book/1009") {
            shown.clear();  // the list shows search results
        } else if (w[0] == "type" && focus.rfind("compose/", 0) == 0) {
            ASSERT_FALSE(composes.empty());
            composes.back().fields[focus.substr(8)] += Utf8ToUtf16(rest);
        } else if (w[0] == "text" && target.rfind("compose/", 0) == 0) {
            ASSERT_FALSE(composes.empty());
            std::u16string expected = composes.back().fields[target.substr(8)];
            int n = std::stoi(reply.substr(3));
            std::u16string got;
            for (int k = 0; k < n; ++k) got += (k ? u"\n" : u"") + Utf8ToUtf16(out.at(i + 2 + k));
            EXPECT_EQ(Utf16ToUtf8(got), Utf16ToUtf8(expected)) << cmd;
            ++fieldsChecked;
        }
    }
    EXPECT_GT(fieldsChecked, 0);
    // The storyboard: a picture per step, in order in its index.
    std::string index = ReadFile(board + "/index.html");
    EXPECT_GT(steps, 0);
    for (int s = 1; s <= steps; ++s) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.png", s);
        EXPECT_NE(index.find(std::string("<img src=\"") + name + "\""), std::string::npos) << name;
        EXPECT_TRUE(plat::FileExists(Utf8ToUtf16(board + "/" + name))) << name;
    }
}

}  // namespace

TEST(Story, EveryFieldTheStoryPrintsHoldsWhatTheStoryDid) { PlayStory({}, {}); }

// Watched: in a window of an X server, at the pace a person follows, in real
// time. The monitor's timers run while the story types (the login window of
// its start comes up then), and the story still holds.
TEST(Story, WatchedInAWindowTheStoryHoldsInRealTime) {
    if (!qntest::OnPath("Xvfb") || !qntest::OnPath("xdotool"))
        GTEST_SKIP() << "no X server can be started here: Xvfb or xdotool is not installed "
                        "(scripts/deps.sh installs both)";
    std::unique_ptr<qntest::XServer> server = qntest::XServer::Ready();
    if (!server)
        GTEST_SKIP() << "no X server can be started here: Xvfb did not come up or takes no clients";
    PlayStory({"--view", "--close"}, {"DISPLAY=" + server->Display(), "SDL_VIDEODRIVER=x11"});
}
