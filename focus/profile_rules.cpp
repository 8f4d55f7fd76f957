#include "focus/profile_rules.h"

#include <pugixml.hpp>

#include <iterator>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "stores/xml_file.h"

namespace keydeck {

namespace {

constexpr const char* kRoot = "profile_rules";
constexpr const char* kProgram = "program";
constexpr const char* kWindowClass = "class";

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool HoldsFolder(std::string_view text) {
    return text.find_first_of("/\\") != std::string_view::npos;
}

// Windows paths compare with either separator.
bool PathsEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = FoldAscii(a[i]);
        char y = FoldAscii(b[i]);
        if (x == '\\') x = '/';
        if (y == '\\') y = '/';
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool RuleMatches(const ProfileRule& rule, const ForegroundWindow& window) {
    if (rule.text.empty()) return false;
    switch (rule.match) {
        case RuleMatch::Program:
            if (HoldsFolder(rule.text)) {
                return !window.programPath.empty() && PathsEqual(rule.text, window.programPath);
            }
            return !window.program.empty() && EqualsFolded(rule.text, window.program);
        case RuleMatch::WindowClass:
            return !window.windowClass.empty() && EqualsFolded(rule.text, window.windowClass);
    }
    return false;
}

const ProfileRule* FindMatchingRule(const ProfileRules& rules, const ForegroundWindow& window,
                                    const std::function<bool(const std::string&)>& profileExists) {
    for (const ProfileRule& rule : rules) {
        if (!RuleMatches(rule, window)) continue;
        if (profileExists && !profileExists(rule.profile)) continue;
        return &rule;
    }
    return nullptr;
}

int RenameProfileInRules(ProfileRules& rules, std::string_view from, std::string_view to) {
    int changed = 0;
    for (ProfileRule& rule : rules) {
        if (rule.profile == from) {
            rule.profile = std::string(to);
            ++changed;
        }
    }
    return changed;
}

std::filesystem::path ProfileRulesFile(const ProgramDirectories& dirs) {
    return dirs.StoreFile("profile_rules.xml");
}

std::string ProfileRulesXml(const ProfileRules& rules) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child(kRoot);
    for (const ProfileRule& rule : rules) {
        auto node = root.append_child("rule");
        node.append_attribute("match") = rule.match == RuleMatch::Program ? kProgram : kWindowClass;
        node.append_attribute("text") = rule.text.c_str();
        node.append_attribute("profile") = rule.profile.c_str();
    }
    return SerializeStoreDocument(doc);
}

ProfileRulesLoad ParseProfileRules(std::string_view xml) {
    ProfileRulesLoad load;
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        load.error = std::string("profile_rules.xml cannot be read: ") + parsed.description();
        return load;
    }
    const auto root = doc.child(kRoot);
    if (!root) {
        load.error = "profile_rules.xml has no <profile_rules> element";
        return load;
    }
    int index = 0;
    for (const auto node : root.children("rule")) {
        ++index;
        const std::string match = node.attribute("match").as_string();
        ProfileRule rule;
        rule.text = node.attribute("text").as_string();
        rule.profile = node.attribute("profile").as_string();
        const bool knownMatch = match == kProgram || match == kWindowClass;
        rule.match = match == kWindowClass ? RuleMatch::WindowClass : RuleMatch::Program;
        if (!knownMatch || rule.text.empty() || rule.profile.empty()) {
            if (!load.error.empty()) load.error += "; ";
            load.error += "rule " + std::to_string(index) + " of profile_rules.xml is incomplete";
            continue;
        }
        load.rules.push_back(std::move(rule));
    }
    return load;
}

ProfileRulesLoad LoadProfileRules(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return {};
    if (!std::filesystem::is_regular_file(file, ec)) return {{}, "profile_rules.xml is not a file"};
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) return {{}, "profile_rules.xml cannot be read"};
    return ParseProfileRules(*bytes);
}

bool SaveProfileRules(const std::filesystem::path& file, const ProfileRules& rules) {
    if (file.empty()) return false;
    if (rules.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return !ec;
    }
    return WriteFileAtomically(file, ProfileRulesXml(rules));
}

}  // namespace keydeck
