/*
 * Builds the --json documents for the saved logins, the group trees and the contact rows in a
 * JsonWriter and writes the finished text to standard output through Emit. Each document is one
 * top-level object. PrintGroupsJson hands each top-level node to GroupNodes. GroupNodes writes the
 * groups as flat array elements in depth-first order, so the nesting shows only in the level and
 * parent fields. The private and shared group counts are taken over every entry of the trees'
 * nodes after the walk.
 */
#include "tools/quillnet/JsonOutput.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/quillnet/JsonWriter.h"

namespace quillnet {

namespace {

// Text adds the closing line end only once every object and array is closed, so this is called
// after the outermost EndObject.
void Emit(const JsonWriter& json) {
    const std::string text = json.Text();
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Depth first without recursion: a chain of groups thousands deep must not
// exhaust the stack.
void GroupNodes(JsonWriter& json, const CContactDirectory& dir, int top) {
    const GroupTrees& trees = dir.Trees();
    // Each entry pairs a node index with its depth. Children are pushed in reverse so the first
    // child is popped first. For example, children {4, 7} push 7 then 4, and 4 is written next.
    std::vector<std::pair<int, long long>> pending{{top, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        const GroupNode& n = trees.nodes[size_t(node)];
        json.BeginObject();
        json.Key("id");
        json.Number(n.record.id);
        json.Key("name");
        json.String(n.record.name);
        json.Key("shared");
        json.Bool(n.record.shared);
        json.Key("level");
        json.Number(level);
        json.Key("parent");
        // A negative parent index marks a top-level node. Otherwise the parent's record id is
        // written, not its index.
        if (n.parent < 0)
            json.Null();
        else
            json.Number(trees.nodes[size_t(n.parent)].record.id);
        json.Key("children");
        json.Number(static_cast<long long>(n.children.size()));
        json.Key("expanded");
        json.Bool(n.expanded);
        json.Key("company");
        json.Bool(n.company);
        json.Key("selected");
        // True for the node whose index equals the directory's selected node.
        json.Bool(node == dir.SelectedNode());
        json.EndObject();
        for (auto child = n.children.rbegin(); child != n.children.rend(); ++child)
            pending.emplace_back(*child, level + 1);
    }
}

}  // namespace

void PrintLoginsJson(const std::vector<SavedLogin>& logins) {
    JsonWriter json;
    json.BeginObject();
    json.Key("logins");
    json.BeginArray();
    for (const SavedLogin& l : logins) {
        json.BeginObject();
        json.Key("account");
        json.String(l.account);
        json.Key("rememberPassword");
        // Only a stored value of 1 prints true; any other value prints false.
        json.Bool(l.rememberPwd == 1);
        json.Key("autoLogin");
        json.Bool(l.autoLogin == 1);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    Emit(json);
}

void PrintGroupsJson(const CContactDirectory& dir) {
    const GroupTrees& trees = dir.Trees();
    JsonWriter json;
    json.BeginObject();
    json.Key("groups");
    json.BeginArray();
    for (int top : trees.topLevel) GroupNodes(json, dir, top);
    json.EndArray();
    long long shared = 0;
    // Shared groups are counted over all nodes, and private ones are the rest. For example, 10
    // nodes with 3 shared give privateGroups 7 and sharedGroups 3.
    for (const GroupNode& n : trees.nodes) shared += n.record.shared ? 1 : 0;
    json.Key("privateGroups");
    json.Number(static_cast<long long>(trees.nodes.size()) - shared);
    json.Key("sharedGroups");
    json.Number(shared);
    json.EndObject();
    Emit(json);
}

void PrintContactsJson(const CContactDirectory& dir, const int* found) {
    JsonWriter json;
    json.BeginObject();
    json.Key("group");
    // A negative selected node gives "group": null.
    if (dir.SelectedNode() < 0) {
        json.Null();
    } else {
        const GroupRecord& g = dir.Trees().nodes[size_t(dir.SelectedNode())].record;
        json.BeginObject();
        json.Key("id");
        json.Number(g.id);
        json.Key("shared");
        json.Bool(g.shared);
        json.EndObject();
    }
    // The "found" member is written only when a pointer is passed, and it comes between "group"
    // and "contacts".
    if (found) {
        json.Key("found");
        json.Number(*found);
    }
    json.Key("contacts");
    json.BeginArray();
    for (const ContactRow& r : dir.Rows()) {
        json.BeginObject();
        json.Key("name");
        json.String(r.record->name);
        json.Key("email");
        json.String(r.record->email);
        json.Key("department");
        // The department and company are reached through the row's pointers, like the record's
        // fields.
        json.String(*r.department);
        json.Key("company");
        json.String(*r.company);
        json.Key("mobile");
        json.String(r.record->mobile);
        json.Key("id");
        json.Number(r.record->id);
        json.Key("groupId");
        json.Number(r.record->groupId);
        json.Key("shared");
        json.Bool(r.record->shared);
        json.EndObject();
    }
    json.EndArray();
    json.Key("count");
    // The count equals the number of rows written to the array above.
    json.Number(static_cast<long long>(dir.Rows().size()));
    json.EndObject();
    Emit(json);
}

}  // namespace quillnet
