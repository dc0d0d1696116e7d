#include "ByteReader.h"
#include "FuzzChecks.h"

#include "Ini.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

namespace fuzzcheck {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool trimmed(std::string_view s) { return s.empty() || (!blank(s.front()) && !blank(s.back())); }

// A name or value the writer is meant to round-trip: one line, no blanks at
// either end; a key is not empty, holds no '=' and does not look like a
// section header; a section holds no ']'; a value holds no NUL.
bool cleanSection(std::string_view s) { return !hasLineBreak(s) && trimmed(s) && s.find(']') == s.npos; }
bool cleanKey(std::string_view k) {
    return !k.empty() && !hasLineBreak(k) && trimmed(k) && k.find('=') == k.npos && k.front() != '[';
}
bool cleanValue(std::string_view v) { return !hasLineBreak(v) && trimmed(v) && v.find('\0') == v.npos; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Every section name and every key the file mentions, as a reader of the
// format would see them, whatever section they stand in.
std::pair<std::set<std::string>, std::set<std::string>> namesIn(std::string_view file) {
    std::set<std::string> sections, keys;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t lf = file.find('\n', pos);
        if (lf == file.npos) lf = file.size();
        std::string_view line = file.substr(pos, lf - pos);
        pos = lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view t = trim(line);
        if (!t.empty() && t.front() == '[') {
            sections.emplace(trim(t.substr(1, t.find(']') == t.npos ? t.npos : t.find(']') - 1)));
        } else if (const size_t eq = line.find('='); eq != line.npos) {
            keys.emplace(trim(line.substr(0, eq)));
        }
    }
    return {std::move(sections), std::move(keys)};
}

// Joins the parts of a message (operator+ on literals trips GCC 12's -Wrestrict).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

std::string show(std::string_view s) {
    std::string out(1, '"');
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '"';
    return out;
}

} // namespace

std::string ini(std::string_view data) {
    ByteReader in(data);
    const std::string_view section = in.until('\n');
    const std::string_view key = in.until('\n');
    const std::string_view value = in.until('\n');
    const std::string_view file = in.rest();

    // Any names at all: reading and writing must not fail.
    (void)ini::valueIn(file, section, key);
    const std::string written = ini::withValue(file, section, key, value);
    if (!(cleanSection(section) && cleanKey(key) && cleanValue(value))) return {};

    const std::string back = ini::valueIn(written, section, key);
    if (back != value)
        return join({"[", show(section), "] ", show(key), " written as ", show(value), " reads back as ", show(back)});
    if (ini::withValue(written, section, key, value) != written)
        return join({"writing ", show(key), " a second time with the same value changes the file"});

    auto [sections, keys] = namesIn(file);
    sections.emplace(section);
    keys.emplace(key);
    // Bounded work per input: a long file is checked on its first names.
    int pairs = 0;
    for (const std::string& s : sections)
        for (const std::string& k : keys) {
            if (s == section && k == key) continue;
            if (++pairs > 400) return {};
            const std::string old = ini::valueIn(file, s, k), now = ini::valueIn(written, s, k);
            if (old != now)
                return join({"writing [", show(section), "] ", show(key), " changes [", show(s), "] ", show(k), " from ",
                             show(old), " to ", show(now)});
        }
    return {};
}

} // namespace fuzzcheck
